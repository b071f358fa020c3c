#pragma once
#include <windows.h>

// Slim reader/writer lock used exclusively: no kernel object, so an
// uncontended pad query takes it with one interlocked operation. The pad
// proxy's only lock; nothing else is ever taken while it is held.
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;
    void Lock() { AcquireSRWLockExclusive(&lock_); }
    void Unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimGuard {
public:
    explicit SlimGuard(SlimLock& lock) : lock_(&lock) { lock_->Lock(); }
    ~SlimGuard() { lock_->Unlock(); }
    SlimGuard(const SlimGuard&) = delete;
    SlimGuard& operator=(const SlimGuard&) = delete;

private:
    SlimLock* lock_;
};
