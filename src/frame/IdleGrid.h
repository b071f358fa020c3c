#pragma once
#include <cstdint>

#include "frame/BaseLocker.h"
#include "frame/BaseThread.h"
#include "frame/ElapsedMs.h"

// The period of a worker that sleeps while it has nothing to do. Its passes
// stay at least one period apart, as on its fixed period: woken from its
// sleep by new work, it passes at once when a period has gone by since its
// last pass, else when that period is over. Guarded by the owner's lock.
class IdleGrid {
public:
    explicit IdleGrid(uint32_t periodMs) : periodMs_(periodMs) {}

    // A pass began at `now`.
    void Passed(uint32_t now) { last_ = now; }
    bool Due(uint32_t now) const { return ElapsedMs(now, last_) >= periodMs_; }
    // The worker's next wait: without a period while idle; the rest of the
    // period after a wake from that sleep; the period otherwise.
    uint32_t WaitMs(uint32_t now, bool idle) {
        sleeping_ = idle && !halted_;
        if (idle) return BaseThread::kNoTimeout;
        if (!resumed_) return periodMs_;
        resumed_ = false;
        const uint32_t since = ElapsedMs(now, last_);
        return since >= periodMs_ ? 0 : periodMs_ - since;
    }
    // New work is stored: true, once, when the worker sleeps and the caller
    // must wake it.
    bool Woken() {
        if (!sleeping_) return false;
        sleeping_ = false;
        resumed_ = true;
        return true;
    }
    // Before the worker stops: nobody wakes it from here on, so no wake can
    // reach a worker whose handles are being closed.
    void Halt() {
        halted_ = true;
        sleeping_ = false;
    }
    // Before the worker starts.
    void Restart() { halted_ = sleeping_ = resumed_ = false; }

    // The owner's start and stop of its worker, `lock` being the owner's.
    bool StartWorker(BaseLocker& lock, BaseThread& worker) {
        {
            LockGuard guard(lock);
            Restart();
        }
        return worker.Start(periodMs_);
    }
    void StopWorker(BaseLocker& lock, BaseThread& worker) {
        {
            LockGuard guard(lock);
            Halt();
        }
        worker.Stop(BaseThread::kNoTimeout);
    }

private:
    uint32_t periodMs_;
    uint32_t last_ = 0;
    bool sleeping_ = false;
    bool resumed_ = false;
    bool halted_ = false;
};
