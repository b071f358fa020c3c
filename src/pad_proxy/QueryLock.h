#pragma once
#include <windows.h>

// The pad proxy's only lock: a critical section, so an uncontended pad query
// takes it without entering the kernel. Nothing else is taken while it is
// held, and it is never held across a call into the system library.
class QueryLock {
public:
    QueryLock() { InitializeCriticalSection(&section_); }
    ~QueryLock() { DeleteCriticalSection(&section_); }
    QueryLock(const QueryLock&) = delete;
    QueryLock& operator=(const QueryLock&) = delete;
    void Lock() { EnterCriticalSection(&section_); }
    void Unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class QueryGuard {
public:
    explicit QueryGuard(QueryLock& lock) : lock_(&lock) { lock_->Lock(); }
    ~QueryGuard() { lock_->Unlock(); }
    QueryGuard(const QueryGuard&) = delete;
    QueryGuard& operator=(const QueryGuard&) = delete;

private:
    QueryLock* lock_;
};
