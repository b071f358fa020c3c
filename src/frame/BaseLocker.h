#pragma once
#include <windows.h>

// One-count semaphore lock. Not re-entrant: locking it twice from one thread
// blocks that thread for good. Always a member of what it protects.
class BaseLocker {
public:
    BaseLocker();  // throws int -1 when the semaphore cannot be created
    virtual ~BaseLocker();
    BaseLocker(const BaseLocker&) = delete;
    BaseLocker& operator=(const BaseLocker&) = delete;

    // Waits in one-second slices without an overall limit.
    void Lock();
    bool Unlock();

private:
    HANDLE semaphore_ = nullptr;
};

// Holds a lock for a scope, released on every way out of it.
class LockGuard {
public:
    explicit LockGuard(BaseLocker& lock) : lock_(&lock) { lock_->Lock(); }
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
