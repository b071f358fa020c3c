#include "frame/BaseLocker.h"

BaseLocker::BaseLocker() {
    semaphore_ = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    if (!semaphore_) throw -1;
}

BaseLocker::~BaseLocker() {
    if (semaphore_) CloseHandle(semaphore_);
}

namespace {
// A holder usually lets go within microseconds; a wait on the semaphore
// costs a round trip to the system (tens of microseconds under Wine).
constexpr int kSpins = 200;
}  // namespace

void BaseLocker::Lock() { Acquire(nullptr, 1000); }

bool BaseLocker::LockUnless(const volatile LONG& cancel) {
    constexpr DWORD kCancelSliceMs = 10;
    return Acquire(&cancel, kCancelSliceMs);
}

bool BaseLocker::Acquire(const volatile LONG* cancel, DWORD sliceMs) {
    for (int i = 0; i < kSpins; ++i) {
        if (!(state_ & kTaken) && InterlockedCompareExchange(&state_, kTaken, 0) == 0) return true;
        YieldProcessor();
    }
    if (cancel && *cancel) return false;
    // Take a free lock, or register as a waiter of a taken one, in one step:
    // an unlocking thread then either sees this waiter or left the lock free.
    for (;;) {
        LONG s = state_;
        LONG next = (s & kTaken) ? s + kWaiter : s | kTaken;
        if (InterlockedCompareExchange(&state_, next, s) != s) continue;
        if (!(s & kTaken)) return true;
        break;
    }
    // The token is this thread's hand-over: the lock arrives taken.
    for (;;) {
        DWORD r = WaitForSingleObject(semaphore_, sliceMs);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return true;
        if (cancel && *cancel) return false;
        if (r == WAIT_FAILED) Sleep(1);  // never spin on a broken handle
    }
}

bool BaseLocker::Unlock() {
    if (!semaphore_) return false;
    for (;;) {
        LONG s = state_;
        if (!(s & kTaken)) return true;
        // With a waiter the lock stays taken and passes to it; a waiter that
        // was ended while registered leaves its token for the next comer.
        LONG next = s >= kWaiter ? s - kWaiter : 0;
        if (InterlockedCompareExchange(&state_, next, s) != s) continue;
        if (s >= kWaiter) ReleaseSemaphore(semaphore_, 1, nullptr);
        return true;
    }
}
