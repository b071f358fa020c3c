// target_window: a visible top-level window that takes the foreground and
// records what reaches it, one line per event, into a file a test reads:
//
//   <ms> ready hwnd=<hex> pid=<n> client=<left>,<top>,<right>,<bottom>   (screen coordinates)
//   <ms> keydown vk=<hex> scan=<hex> ext=<0|1> repeat=<0|1> qpc=<n> sent=<ms> (also keyup; WM_SYS* too;
//                                                                          qpc: the performance counter,
//                                                                          sent: the message's own time)
//   <ms> mousemove x=<client x> y=<client y>
//   <ms> buttondown <left|right|middle|x1|x2> x=<client x> y=<client y> sent=<ms>   (also buttonup)
//   <ms> wheel v=<delta>   /   <ms> wheel h=<delta>
//   <ms> cursor x=<screen x> y=<screen y>                                 (sampled every 10 ms, on change)
//   <ms> focus sent=<ms>   /   <ms> unfocus sent=<ms>                 (with --focus: keyboard focus got, lost)
//   <ms> closed
//
//   target_window <record file> [--seconds N] [--title TEXT] [--no-click-front] [--focus]
// It ends on WM_CLOSE or after N seconds (default 120). With --no-click-front
// a click does not bring it to the front, so that injected clicks leave the
// front to whoever holds it.
#include <windows.h>
#include <windowsx.h>

#include <string>

#include "RecordFile.h"

namespace {
RecordFile* record = nullptr;
POINT lastCursor = {-100000, -100000};
bool clickFront = true;
bool recordFocus = false;
constexpr UINT_PTR kCursorTimer = 1;
constexpr UINT_PTR kEndTimer = 2;

// When the input was sent, on the record's clock: a window that falls
// behind takes its messages late, and the line's own stamp is when it did.
unsigned long SentMs() { return static_cast<unsigned long>(record->Since(static_cast<DWORD>(GetMessageTime()))); }

void Key(const char* what, WPARAM wParam, LPARAM lParam) {
    const long long counter = RecordFile::Counter();
    record->Line("%s vk=%02X scan=%02X ext=%d repeat=%d qpc=%lld sent=%lu", what, static_cast<unsigned>(wParam),
                 static_cast<unsigned>((lParam >> 16) & 0xFF), (lParam >> 24) & 1 ? 1 : 0,
                 (lParam >> 30) & 1 ? 1 : 0, counter, SentMs());
}

void Button(const char* what, const char* which, LPARAM lParam) {
    record->Line("%s %s x=%d y=%d sent=%lu", what, which, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), SentMs());
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: Key("keydown", wParam, lParam); return 0;
    case WM_KEYUP: case WM_SYSKEYUP: Key("keyup", wParam, lParam); return 0;
    case WM_MOUSEMOVE: record->Line("mousemove x=%d y=%d", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: Button("buttondown", "left", lParam); return 0;
    case WM_LBUTTONUP: Button("buttonup", "left", lParam); return 0;
    case WM_RBUTTONDOWN: Button("buttondown", "right", lParam); return 0;
    case WM_RBUTTONUP: Button("buttonup", "right", lParam); return 0;
    case WM_MBUTTONDOWN: Button("buttondown", "middle", lParam); return 0;
    case WM_MBUTTONUP: Button("buttonup", "middle", lParam); return 0;
    case WM_XBUTTONDOWN: Button("buttondown", GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? "x1" : "x2", lParam); return TRUE;
    case WM_XBUTTONUP: Button("buttonup", GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? "x1" : "x2", lParam); return TRUE;
    case WM_MOUSEWHEEL: record->Line("wheel v=%d", GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_MOUSEHWHEEL: record->Line("wheel h=%d", GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_SETFOCUS:
        if (recordFocus) record->Line("focus sent=%lu", SentMs());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_KILLFOCUS:
        // The window keeps no key down past this line: their ups go to the
        // window that takes the focus, or to none.
        if (recordFocus) record->Line("unfocus sent=%lu", SentMs());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (!clickFront) return MA_NOACTIVATE;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_TIMER:
        if (wParam == kEndTimer) {
            DestroyWindow(hwnd);
        } else {
            POINT p;
            if (GetCursorPos(&p) && (p.x != lastCursor.x || p.y != lastCursor.y)) {
                lastCursor = p;
                record->Line("cursor x=%ld y=%ld", p.x, p.y);
            }
        }
        return 0;
    case WM_DESTROY:
        record->Line("closed");
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    const wchar_t* path = nullptr;
    const wchar_t* title = L"Orvane target window";
    int seconds = 120;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--seconds" && i + 1 < argc) seconds = _wtoi(argv[++i]);
        else if (a == L"--title" && i + 1 < argc) title = argv[++i];
        else if (a == L"--no-click-front") clickFront = false;
        else if (a == L"--focus") recordFocus = true;
        else path = argv[i];
    }
    if (!path) return 2;
    RecordFile file(path);
    if (!file.IsOpen()) return 2;
    record = &file;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"OrvaneTargetWindow";
    if (!RegisterClassExW(&wc)) return 1;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 800, 600,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    SetTimer(hwnd, kCursorTimer, 10, nullptr);
    SetTimer(hwnd, kEndTimer, static_cast<UINT>(seconds) * 1000u, nullptr);
    RECT client;
    GetClientRect(hwnd, &client);
    POINT topLeft = {client.left, client.top}, bottomRight = {client.right, client.bottom};
    ClientToScreen(hwnd, &topLeft);
    ClientToScreen(hwnd, &bottomRight);
    file.Line("ready hwnd=%lX pid=%lu client=%ld,%ld,%ld,%ld", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd)),
              static_cast<unsigned long>(GetCurrentProcessId()), topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
