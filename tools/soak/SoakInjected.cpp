/*
 * Low-level hooks on a dedicated thread record the last state of each key and mouse button and
 * count the events, all in globals shared by the whole process. Start returns once the hooks are
 * in or have failed. Stop ends the thread, after which the states and totals no longer change.
 */
#include "SoakInjected.h"

#include "SoakPairs.h"

namespace {
// One hook set per process; the hook procedures have no context of their own.
volatile LONG keyDown[256];
volatile LONG buttonDown[kMouseButtonCount];
// Totals of events, not of matched pairs: down, down, up of one key gives 2 presses and 1 release,
// yet leaves its flag at 0.
volatile LONG presses = 0, releases = 0;

void Note(volatile LONG& state, bool down) {
    InterlockedExchange(&state, down ? 1 : 0);
    InterlockedIncrement(down ? &presses : &releases);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        Note(keyDown[k->vkCode & 0xFF], wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        // Only the X button messages use this. A wheel turn carries its delta in the same high
        // word, but ends in the default case.
        const int x = HIWORD(m->mouseData) == XBUTTON1 ? 3 : 4;
        switch (wParam) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: Note(buttonDown[0], wParam == WM_LBUTTONDOWN); break;
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: Note(buttonDown[1], wParam == WM_RBUTTONDOWN); break;
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: Note(buttonDown[2], wParam == WM_MBUTTONDOWN); break;
        case WM_XBUTTONDOWN: case WM_XBUTTONUP: Note(buttonDown[x], wParam == WM_XBUTTONDOWN); break;
        default: break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Lives on Start's stack, so the hook thread must not touch it after setting the event; from there
// on it tests its own hook handles.
struct Started {
    HANDLE ready;
    bool ok;
};

DWORD WINAPI HookThread(void* arg) {
    auto* started = static_cast<Started*>(arg);
    const HINSTANCE self = GetModuleHandleW(nullptr);
    HHOOK keys = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHook, self, 0);
    HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, &MouseHook, self, 0);
    MSG msg;
    // Peeking creates the queue before Start can return; otherwise an early WM_QUIT could be lost
    // and Stop would wait forever.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue Stop posts to
    started->ok = keys && mouse;
    SetEvent(started->ready);
    // The system calls low-level hooks through this thread's message loop, so it must keep running
    // while they are installed.
    if (keys && mouse)
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (keys) UnhookWindowsHookEx(keys);
    if (mouse) UnhookWindowsHookEx(mouse);
    return 0;
}
}  // namespace

bool InjectedInput::Start() {
    Started started{CreateEventW(nullptr, TRUE, FALSE, nullptr), false};
    if (!started.ready) return false;
    thread_ = CreateThread(nullptr, 0, &HookThread, &started, 0, &threadId_);
    if (thread_) WaitForSingleObject(started.ready, INFINITE);
    CloseHandle(started.ready);
    // After a failed hook the thread ends by itself and Stop collects it; if no thread was
    // created, Stop returns at once.
    if (!started.ok) Stop();
    return started.ok;
}

void InjectedInput::Stop() {
    if (!thread_) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

std::vector<std::string> InjectedInput::StillDown() const {
    std::vector<std::string> down;
    for (int vk = 0; vk < 256; ++vk)
        if (keyDown[vk]) down.push_back(KeyName(static_cast<unsigned long>(vk)));
    for (int b = 0; b < kMouseButtonCount; ++b)
        if (buttonDown[b]) down.push_back(ButtonName(b));
    return down;
}

unsigned long InjectedInput::Presses() const { return static_cast<unsigned long>(presses); }
unsigned long InjectedInput::Releases() const { return static_cast<unsigned long>(releases); }
