#include "watch/WatchForeground.h"

#include "watch/ProcessPath.h"

WatchForeground::~WatchForeground() {
    if (IsRunning()) Stop(1000);
}

void WatchForeground::OnForeground(std::wstring) {}
void WatchForeground::OnWindowRect(int32_t, int32_t, int32_t, int32_t) {}

void WatchForeground::Forget() {
    LockGuard guard(lock_);
    lastWindow_ = nullptr;
    lastPath_.clear();
    lastRect_[0] = lastRect_[1] = -kUnreadable;
    lastRect_[2] = lastRect_[3] = kUnreadable;
}

void WatchForeground::ReportRect() {
    const int32_t r[4] = {lastRect_[0], lastRect_[1], lastRect_[2], lastRect_[3]};
    UnlockGuard unlocked(lock_);
    OnWindowRect(r[0], r[1], r[2], r[3]);
}

void WatchForeground::CheckForeground() {
    LockGuard guard(lock_);
    HWND w = GetForegroundWindow();
    if (!w) return;
    // A dialog counts as the window that owns it, up to the top owner.
    for (HWND owner; (owner = reinterpret_cast<HWND>(GetWindowLongPtrW(w, GWLP_HWNDPARENT))) != nullptr;)
        w = owner;
    if (w != lastWindow_) {
        // The process is asked only when the owner window changes.
        lastWindow_ = w;
        std::wstring path = GetProcessPath(w);
        if (path != lastPath_) {
            lastPath_ = path;
            UnlockGuard unlocked(lock_);
            OnForeground(std::move(path));
        }
    }
    RECT client{};
    if (!GetClientRect(w, &client)) {
        lastRect_[0] = lastRect_[1] = -kUnreadable;
        lastRect_[2] = lastRect_[3] = kUnreadable;
        ReportRect();
        return;
    }
    POINT corner{client.left, client.top};
    if (!ClientToScreen(w, &corner)) return;
    const int32_t rect[4] = {corner.x, corner.y, corner.x + (client.right - client.left),
                             corner.y + (client.bottom - client.top)};
    if (rect[0] == lastRect_[0] && rect[1] == lastRect_[1] && rect[2] == lastRect_[2] && rect[3] == lastRect_[3])
        return;
    for (int i = 0; i < 4; ++i) lastRect_[i] = rect[i];
    ReportRect();
}
