#pragma once
#include <windows.h>

#include <memory>

#include "frame/ImplThread.h"

// Hidden top-level window with a pump thread. The pump thread dispatches the
// messages queued to itself and otherwise calls OnIdle about once a
// millisecond; the window's own messages (WM_DEVICECHANGE among them) are
// dispatched by the thread that called Create.
class BaseMsgWindow {
public:
    static constexpr uint32_t kPumpPeriodMs = 100;

    BaseMsgWindow();
    virtual ~BaseMsgWindow();
    BaseMsgWindow(const BaseMsgWindow&) = delete;
    BaseMsgWindow& operator=(const BaseMsgWindow&) = delete;

    // Returns the window, or null after undoing what was done.
    HWND Create(HINSTANCE instance);
    // Idempotent; call it on the thread that called Create.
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

    ImplThread<BaseMsgWindow> pump_;
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<wchar_t[]> className_;
    volatile bool pumping_ = false;  // guarded by pump_.StateLock()
};
