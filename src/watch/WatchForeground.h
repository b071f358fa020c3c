#pragma once
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "frame/BaseLocker.h"
#include "frame/BaseThread.h"

// Looks at the foreground window every period, at once when woken, and as
// soon as the system says the foreground changed (a window-event hook on the
// worker's thread; the period stays as the fallback), and reports the owning
// process's image path and the window's client rectangle in screen
// coordinates, each when it changed, and a new window in front of the same
// program. Reports are made with the lock released, so the receivers may
// take locks of their own.
class WatchForeground : public BaseThread {
public:
    static constexpr int32_t kUnreadable = 65535;  // the rectangle sentinel is (-k, -k, k, k)
    // The fallback look for changes the window-event hook does not report.
    static constexpr uint32_t kPeriodMs = 500;

    WatchForeground() = default;
    ~WatchForeground() override;

    // One look at the foreground window; the worker runs it on every wake-up
    // and period.
    void CheckForeground();
    // Forgets the last window, path and rectangle, so the next look reports
    // the foreground and its rectangle again even when neither has changed.
    void Forget();

protected:
    void OnEvent() override { CheckForeground(); }
    void OnPeriod() override { CheckForeground(); }
    DWORD WaitForWake(HANDLE wake, DWORD timeoutMs) override;
    void OnWorkerStart() override;
    void OnWorkerEnd() override;
    virtual void OnForeground(std::wstring path);
    virtual void OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Another window came to the front while its program stayed the same
    // (not raised with OnForeground): the window as GetForegroundWindow
    // gave it, before climbing to the owner.
    virtual void OnFrontWindow(HWND front);

private:
    void ReportRect();

    HWINEVENTHOOK hook_ = nullptr;  // the worker thread's; null where refused

    // Guards the remembered state below; taken only by CheckForeground.
    // Released for every report, so it is never held while a receiver takes
    // OrvMain's or any other lock: it has no place above them in the order.
    BaseLocker lock_;
    std::wstring lastPath_;
    HWND lastWindow_ = nullptr;
    HWND lastFront_ = nullptr;  // the window in front itself, not its owner
    int32_t lastRect_[4] = {-kUnreadable, -kUnreadable, kUnreadable, kUnreadable};
};

// Binds the watcher's reports to an owner: OnForeground and OnWindowRect go
// to the owner's routines of the same name.
template <class T>
class ImplWatchForeground : public WatchForeground {
public:
    explicit ImplWatchForeground(T* owner) : owner_(Checked(owner)) {}
    // Stop here, while the reports still reach the owner.
    ~ImplWatchForeground() override {
        if (IsRunning()) Stop(1000);
    }

protected:
    void OnForeground(std::wstring path) override { owner_->OnForeground(std::move(path)); }
    void OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        owner_->OnWindowRect(left, top, right, bottom);
    }
    void OnFrontWindow(HWND front) override { owner_->OnFrontWindow(front); }

private:
    static T* Checked(T* owner) {
        if (!owner) throw std::invalid_argument("ImplWatchForegroundPath, null pointer");
        return owner;
    }
    T* owner_;
};
