#include "SoakHostWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "SoakState.h"

namespace {
DWORD epoch = 0;
// Per key and button the latest down and up, all the pairing needs, in fixed
// room so that the host's own bookkeeping does not grow its memory.
struct Latest {
    unsigned long down = 0, up = 0;
    bool anyDown = false, anyUp = false;
};
Latest hostKeys[256];
Latest hostButtons[kMouseButtonCount];
// The latest loss of the keyboard focus: keys down here get no up after it.
unsigned long focusLost = 0;
bool anyFocusLost = false;

void HostInput(Latest& l, bool down) {
    unsigned long ms = static_cast<unsigned long>(static_cast<DWORD>(GetMessageTime()) - epoch);
    if (down) {
        l.down = std::max(l.down, ms);
        l.anyDown = true;
    } else {
        l.up = std::max(l.up, ms);
        l.anyUp = true;
    }
}

void AddLatest(std::vector<InputMessage>& input, const Latest& l, const std::string& what) {
    if (l.anyDown) input.push_back({l.down, what, true, false});
    if (l.anyUp) input.push_back({l.up, what, false, false});
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP:
        HostInput(hostKeys[wParam & 0xFF], msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN);
        return 0;
    case WM_KILLFOCUS:
        // Sent, not posted: the time is now, not the last message's.
        focusLost = std::max(focusLost, static_cast<unsigned long>(GetTickCount() - epoch));
        anyFocusLost = true;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: HostInput(hostButtons[0], msg == WM_LBUTTONDOWN); return 0;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: HostInput(hostButtons[1], msg == WM_RBUTTONDOWN); return 0;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: HostInput(hostButtons[2], msg == WM_MBUTTONDOWN); return 0;
    case WM_XBUTTONDOWN: case WM_XBUTTONUP:
        HostInput(hostButtons[GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 3 : 4], msg == WM_XBUTTONDOWN);
        return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

HWND CreateHostWindow(DWORD startTick) {
    epoch = startTick;
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneSoakHost";
    RegisterClassW(&wc);
    // Beside the target window, never over the pointer parked in it.
    return CreateWindowExW(0, wc.lpszClassName, L"Orvane soak host", WS_POPUP | WS_VISIBLE, 940, 100, 300, 300,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == nullptr && msg.message == kDeviceChangeMessage) continue;  // handled by the caller
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        Pump();
        Sleep(5);
    } while (GetTickCount() - start < ms);
}


void AddHostInput(std::vector<InputMessage>& input) {
    for (int vk = 0; vk < 256; ++vk) AddLatest(input, hostKeys[vk], KeyName(static_cast<unsigned long>(vk)));
    for (int b = 0; b < kMouseButtonCount; ++b) AddLatest(input, hostButtons[b], ButtonName(b));
    if (anyFocusLost) input.push_back({focusLost, kFocusLost, false, false});
}
