#pragma once
#include <windows.h>

#include <array>
#include <cstdint>

#include "support/WaitFor.h"

using Rect4 = std::array<int32_t, 4>;

// Handles this thread's messages while waiting, so its own windows can come
// to the front.
template <class Pred>
bool PumpWaitFor(Pred pred, DWORD timeoutMs = 10000) {
    return WaitFor([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return pred();
    }, timeoutMs);
}

// Brings a window to the front from this process, asking again now and then:
// the request can lose against the focus change of another process's window
// that is still being settled.
inline bool BringToFront(HWND window) {
    DWORD asked = 0;
    bool first = true;
    return PumpWaitFor([&] {
        if (GetForegroundWindow() == window) return true;
        if (first || GetTickCount() - asked > 250) {
            first = false;
            SetForegroundWindow(window);
            asked = GetTickCount();
        }
        return false;
    });
}

// A borderless top-level window of the test process: its client area in
// screen coordinates is `rect`.
class HostWindow {
public:
    explicit HostWindow(const Rect4& rect) {
        static const wchar_t* kClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"OrvaneHostWindow";
            RegisterClassW(&wc);
            return L"OrvaneHostWindow";
        }();
        window_ = CreateWindowExW(0, kClass, L"host", WS_POPUP | WS_VISIBLE, rect[0], rect[1], rect[2] - rect[0],
                                  rect[3] - rect[1], nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~HostWindow() {
        if (window_) DestroyWindow(window_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Window() const { return window_; }
    bool Front() { return BringToFront(window_); }

private:
    HWND window_ = nullptr;
};
