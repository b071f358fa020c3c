// A small program that brings its window to the front for the foreground
// tests: a borderless window at the rectangle given on the command line
// ("x y width height"), so its client area in screen coordinates is exactly
// that rectangle. The test steers it with posted messages (FrontAppProtocol.h)
// and ends its process.
#include <windows.h>

#include <cwchar>

#include "watch/FrontAppProtocol.h"

namespace {
HWND g_main = nullptr;
HWND g_dialog = nullptr;

void BringToFront(HWND w) {
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
}

LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case frontapp::kFront:
        BringToFront(g_main);
        return 0;
    case frontapp::kPlace:
        SetWindowPos(g_main, nullptr, static_cast<short>(LOWORD(wp)), static_cast<short>(HIWORD(wp)), LOWORD(lp),
                     HIWORD(lp), SWP_NOZORDER | SWP_NOACTIVATE);
        BringToFront(g_main);
        return 0;
    case frontapp::kDialog:
        if (!g_dialog)
            g_dialog = CreateWindowExW(0, frontapp::kClass, L"owned", WS_POPUP, static_cast<short>(LOWORD(wp)),
                                       static_cast<short>(HIWORD(wp)), LOWORD(lp), HIWORD(lp), g_main, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
        BringToFront(g_dialog);
        return 0;
    case WM_DESTROY:
        if (w == g_main) PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(w, msg, wp, lp);
    }
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmd, int) {
    int x = 0, y = 0, width = 200, height = 150;
    swscanf(cmd, L"%d %d %d %d", &x, &y, &width, &height);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = frontapp::kClass;
    if (!RegisterClassW(&wc)) return 1;
    g_main = CreateWindowExW(0, frontapp::kClass, L"front app", WS_POPUP, x, y, width, height, nullptr, nullptr,
                             instance, nullptr);
    if (!g_main) return 2;
    BringToFront(g_main);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
