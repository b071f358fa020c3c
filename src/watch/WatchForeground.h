#pragma once
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "frame/BaseLocker.h"
#include "frame/BaseThread.h"

// Looks at the foreground window every period, or at once when woken, and
// reports the owning process's image path and the window's client rectangle
// in screen coordinates, each when it changed. Reports are made with the
// lock released, so the receivers may take locks of their own.
class WatchForeground : public BaseThread {
public:
    static constexpr int32_t kUnreadable = 65535;  // the rectangle sentinel is (-k, -k, k, k)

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
    virtual void OnForeground(std::wstring path);
    virtual void OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

private:
    void ReportRect();

    // Guards the remembered state below; taken only by CheckForeground.
    // Released for every report, so it is never held while a receiver takes
    // OrvMain's or any other lock: it has no place above them in the order.
    BaseLocker lock_;
    std::wstring lastPath_;
    HWND lastWindow_ = nullptr;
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

private:
    static T* Checked(T* owner) {
        if (!owner) throw std::invalid_argument("ImplWatchForegroundPath, null pointer");
        return owner;
    }
    T* owner_;
};
