#pragma once
#include <windows.h>

#include <memory>

#include "frame/ImplThread.h"

// Hidden top-level window with a pump thread. The pump thread dispatches the
// messages queued to itself and otherwise calls OnIdle, pausing a
// millisecond after an idle routine that returned at once (one that waits
// for a deadline of its own sets the pace); the window's own messages
// (WM_DEVICECHANGE among them) are dispatched by the thread that called
// Create.
//
// Destroy may run on any thread. Only the creating thread can destroy the
// window, so elsewhere the window is cut off from this object and this
// module and handed to that thread, which destroys it at its next message
// dispatch (or with itself when it ends).
class BaseMsgWindow {
public:
    static constexpr uint32_t kPumpPeriodMs = 100;

    BaseMsgWindow();
    virtual ~BaseMsgWindow();
    BaseMsgWindow(const BaseMsgWindow&) = delete;
    BaseMsgWindow& operator=(const BaseMsgWindow&) = delete;

    // Returns the window, or null after undoing what was done.
    HWND Create(HINSTANCE instance);
    // Idempotent; callable on any thread.
    void Destroy();

    HWND Window() const { return window_; }
    const wchar_t* ClassName() const { return className_.get(); }
    bool IsPumping() const { return pumping_; }

    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void OnDeviceChange(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnIdle() = 0;
    virtual void PumpStep();
    virtual void OnPumpPeriod() {}

private:
    friend class ImplThread<BaseMsgWindow>;
    void OnThreadEvent() { PumpStep(); }
    void OnThreadPeriod() { OnPumpPeriod(); }
    void StopPumping();
    bool RegisterOwnClass(const WNDCLASSW& wc);
    void ReleaseWindow();
    void DestroyHandedOver();

    ImplThread<BaseMsgWindow> pump_;
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<wchar_t[]> className_;
    volatile bool pumping_ = false;  // guarded by pump_.StateLock()
    // The last window handed to its creating thread for destruction; this
    // object destroys it itself when it runs on that thread first.
    HWND handedOver_ = nullptr;
};
