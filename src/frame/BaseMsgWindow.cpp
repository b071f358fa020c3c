#include "frame/BaseMsgWindow.h"

namespace {
constexpr size_t kClassNameChars = 512;
}

BaseMsgWindow::BaseMsgWindow() : pump_(this) {}

BaseMsgWindow::~BaseMsgWindow() { Destroy(); }

HWND BaseMsgWindow::Create(HINSTANCE instance) {
    // One class per live object, named after its address.
    className_.reset(new wchar_t[kClassNameChars]());
    wsprintfW(className_.get(), L"%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));

    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &BaseMsgWindow::StaticWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = className_.get();
    instance_ = instance;
    if (!RegisterClassW(&wc)) {
        instance_ = nullptr;  // nothing registered, nothing to unregister
        Destroy();
        return nullptr;
    }
    window_ = CreateWindowExW(0, className_.get(), className_.get(), WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              nullptr, nullptr, instance, nullptr);
    if (!window_) {
        Destroy();
        return nullptr;
    }
    SetWindowLongW(window_, GWL_USERDATA, static_cast<LONG>(reinterpret_cast<LONG_PTR>(this)));
    if (!pump_.Start(kPumpPeriodMs)) {
        Destroy();
        return nullptr;
    }
    {
        LockGuard guard(pump_.StateLock());
        pumping_ = true;
    }
    pump_.Wake();
    return window_;
}

void BaseMsgWindow::StopPumping() {
    LockGuard guard(pump_.StateLock());
    pumping_ = false;
}

void BaseMsgWindow::Destroy() {
    if (pump_.IsRunning()) {
        StopPumping();
        pump_.Stop(BaseThread::kNoTimeout);
    }
    if (window_) {
        SetWindowLongW(window_, GWL_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (className_) {
        if (instance_) UnregisterClassW(className_.get(), instance_);
        className_.reset();
    }
    window_ = nullptr;
    instance_ = nullptr;
}

LRESULT CALLBACK BaseMsgWindow::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BaseMsgWindow*>(static_cast<LONG_PTR>(GetWindowLongW(hwnd, GWL_USERDATA)));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->WndProc(hwnd, msg, wParam, lParam);
}

LRESULT BaseMsgWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_QUIT:
        StopPumping();
        return 0;
    case WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void BaseMsgWindow::PumpStep() {
    LockGuard guard(pump_.StateLock());
    if (!pumping_) return;
    {
        UnlockGuard unlocked(pump_.StateLock());
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            OnIdle();
            Sleep(1);
        }
    }
    pump_.Wake();  // the next pass follows at once
}
