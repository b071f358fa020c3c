#include "watch/WatchForeground.h"

#include <mmsystem.h>

#include <atomic>

#include "frame/ElapsedMs.h"
#include "watch/ProcessPath.h"

namespace {
// Out of context, the system queues the event to the hooking thread and runs
// this inside that thread's PeekMessage. One count for every watcher: a
// watcher that sees it move while it pumped looks again (a count moved by
// another watcher's thread costs one needless look, nothing more).
std::atomic<uint32_t> g_foregroundEvents{0};

void CALLBACK ForegroundChanged(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++g_foregroundEvents; }
}  // namespace

WatchForeground::~WatchForeground() {
    if (IsRunning()) Stop(1000);
}

void WatchForeground::OnForeground(std::wstring) {}
void WatchForeground::OnWindowRect(int32_t, int32_t, int32_t, int32_t) {}
void WatchForeground::OnFrontWindow(HWND) {}

void WatchForeground::OnWorkerStart() {
    // Without the hook's notices (refused, or a system that does not raise
    // them) a wake-up from outside or the period finds every change.
    hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &ForegroundChanged, 0, 0,
                            WINEVENT_OUTOFCONTEXT);
}

void WatchForeground::OnWorkerEnd() {
    if (hook_) UnhookWinEvent(hook_);
    hook_ = nullptr;
}

DWORD WatchForeground::WaitForWake(HANDLE wake, DWORD timeoutMs) {
    const DWORD start = timeGetTime();
    for (;;) {
        const DWORD waited = ElapsedMs(timeGetTime(), start);
        const DWORD left = timeoutMs == INFINITE ? INFINITE : waited >= timeoutMs ? 0 : timeoutMs - waited;
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &wake, left, QS_ALLINPUT, 0);
        if (r != WAIT_OBJECT_0 + 1) return r;
        const uint32_t before = g_foregroundEvents;
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
        if (g_foregroundEvents != before) return WAIT_OBJECT_0;
    }
}

void WatchForeground::Forget() {
    LockGuard guard(lock_);
    lastWindow_ = nullptr;
    lastFront_ = nullptr;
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
    const HWND front = w;
    // A dialog counts as the window that owns it, up to the top owner.
    for (HWND owner; (owner = reinterpret_cast<HWND>(GetWindowLongPtrW(w, GWLP_HWNDPARENT))) != nullptr;)
        w = owner;
    bool samePath = true;
    if (w != lastWindow_) {
        // The process is asked only when the owner window changes.
        lastWindow_ = w;
        std::wstring path = GetProcessPath(w);
        if (path != lastPath_) {
            samePath = false;
            lastPath_ = path;
            lastFront_ = front;
            UnlockGuard unlocked(lock_);
            OnForeground(std::move(path));
        }
    }
    if (samePath && front != lastFront_) {
        // The program stayed, its window in front did not: whoever decides
        // by the window itself (preview) must look again.
        lastFront_ = front;
        UnlockGuard unlocked(lock_);
        OnFrontWindow(front);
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
