#pragma once
#include <windows.h>

// One-owner lock. Not re-entrant: locking it twice from one thread blocks
// that thread for good. Not bound to a thread either: any thread may release
// it. Always a member of what it protects.
//
// An uncontended round trip is two interlocked operations. Only a thread
// that finds the lock taken touches the semaphore: it waits there, and the
// unlocking thread hands the lock over to one waiter directly (the lock
// stays taken through the hand-over, so a newcomer cannot slip in before a
// waiter and starve it).
class BaseLocker {
public:
    BaseLocker();  // throws int -1 when the semaphore cannot be created
    virtual ~BaseLocker();
    BaseLocker(const BaseLocker&) = delete;
    BaseLocker& operator=(const BaseLocker&) = delete;

    // Waits in one-second slices without an overall limit.
    void Lock();
    // Lock, except that the wait ends, false, once `cancel` is not 0 (checked
    // every few milliseconds). A waiter that gives up leaves its place like
    // one that was ended: the hand-over meant for it goes to the next comer.
    bool LockUnless(const volatile LONG& cancel);
    // Releasing a lock nobody holds changes nothing.
    bool Unlock();

private:
    // Lock's wait, in slices of sliceMs; gives up when *cancel is not 0.
    bool Acquire(const volatile LONG* cancel, DWORD sliceMs);

    static constexpr LONG kTaken = 1;   // bit 0: the lock is held or being handed over
    static constexpr LONG kWaiter = 2;  // the rest counts the threads registered to wait

    // Hand-over tokens: at most one is ever outstanding, since a hand-over
    // keeps the lock taken until its waiter has it.
    HANDLE semaphore_ = nullptr;
    volatile LONG state_ = 0;
};

// Marks a lock the caller already holds (after LockUnless) for LockGuard.
struct AdoptLock {};

// Holds a lock for a scope, released on every way out of it.
class LockGuard {
public:
    explicit LockGuard(BaseLocker& lock) : lock_(&lock) { lock_->Lock(); }
    LockGuard(BaseLocker& lock, AdoptLock) : lock_(&lock) {}
    ~LockGuard() { lock_->Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    BaseLocker* lock_;
};

// Releases a held lock for a scope and takes it again at the end: for calls
// that must run outside a lock the caller holds.
class UnlockGuard {
public:
    explicit UnlockGuard(BaseLocker& lock) : lock_(&lock) { lock_->Unlock(); }
    ~UnlockGuard() { lock_->Lock(); }
    UnlockGuard(const UnlockGuard&) = delete;
    UnlockGuard& operator=(const UnlockGuard&) = delete;

private:
    BaseLocker* lock_;
};
