#include "frame/BaseMsgWindow.h"

#include <mmsystem.h>

namespace {
constexpr size_t kClassNameChars = 512;
}

BaseMsgWindow::BaseMsgWindow() : pump_(this) {}

BaseMsgWindow::~BaseMsgWindow() { Destroy(); }

HWND BaseMsgWindow::Create(HINSTANCE instance) {
    DestroyHandedOver();
    // One class per live object, named after its whole address.
    className_.reset(new wchar_t[kClassNameChars]());
    const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    if (sizeof(uintptr_t) > 4)
        wsprintfW(className_.get(), L"%08x%08x", static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
    else
        wsprintfW(className_.get(), L"%08x", static_cast<unsigned>(address));

    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &BaseMsgWindow::StaticWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = className_.get();
    instance_ = instance;
    if (!RegisterOwnClass(wc)) {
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
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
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

// The class of this object's earlier window is still registered while that
// window waits for its creating thread: it is the same class, used again. One
// left behind by an unloaded copy of this module is replaced once free.
bool BaseMsgWindow::RegisterOwnClass(const WNDCLASSW& wc) {
    if (RegisterClassW(&wc)) return true;
    if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    WNDCLASSW existing{};
    if (GetClassInfoW(wc.hInstance, wc.lpszClassName, &existing) && existing.lpfnWndProc == wc.lpfnWndProc)
        return true;
    return UnregisterClassW(wc.lpszClassName, wc.hInstance) && RegisterClassW(&wc);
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
    if (window_) ReleaseWindow();
    DestroyHandedOver();
    if (className_) {
        // Refused while a handed-over window of the class still exists; the
        // next Create then uses the class again.
        if (instance_) UnregisterClassW(className_.get(), instance_);
        className_.reset();
    }
    window_ = nullptr;
    instance_ = nullptr;
}

void BaseMsgWindow::ReleaseWindow() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DWORD creator = GetWindowThreadProcessId(window_, nullptr);
    if (creator == 0) return;  // gone with the thread that created it
    if (creator == GetCurrentThreadId()) {
        DestroyWindow(window_);
        return;
    }
    // DestroyWindow fails on another thread's window. This module may be
    // unloaded before that thread dispatches again, so the window gets the
    // system's default procedure, whose WM_CLOSE destroys it there.
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    PostMessageW(window_, WM_CLOSE, 0, 0);
    handedOver_ = window_;
}

void BaseMsgWindow::DestroyHandedOver() {
    if (!handedOver_) return;
    if (!IsWindow(handedOver_)) {
        handedOver_ = nullptr;
    } else if (GetWindowThreadProcessId(handedOver_, nullptr) == GetCurrentThreadId()) {
        DestroyWindow(handedOver_);
        handedOver_ = nullptr;
    }
}

LRESULT CALLBACK BaseMsgWindow::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BaseMsgWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
    // One wake runs the passes until pumping ends or the pump is stopped:
    // waking the pump for every pass cost two more system calls per poll.
    for (;;) {
        {
            LockGuard guard(pump_.StateLock());
            if (!pumping_ || !pump_.IsRunning()) return;
        }
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // An idle routine that waited for its own deadline needs no further
        // pause; one that returned at once gets the millisecond.
        const DWORD before = timeGetTime();
        OnIdle();
        if (timeGetTime() == before) Sleep(1);
    }
}
