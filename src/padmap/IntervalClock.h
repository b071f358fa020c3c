#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>

#include "frame/ElapsedMs.h"

// "Have intervalMs passed since Mark()?" on the precise millisecond clock
// (timeGetTime). The cheap system tick is read first: while it shows less
// than intervalMs minus its own granularity, the answer is certainly no and
// the precise clock is not read at all. Where timeGetTime is a system call
// (Wine) this keeps a query that comes early almost free.
//
// Passed() may run on other threads while one thread marks: each reading is
// loaded whole, and a pair caught between two marks answers for one of them
// or errs towards "passed", which callers then settle under their lock.
class IntervalClock {
public:
    using Clock = DWORD(WINAPI*)();
    // GetTickCount advances in steps of at most one timer interrupt (15.6 ms).
    static constexpr uint32_t kCoarseSlackMs = 16;

    // One clock for both readings (tests); null restores the system clocks.
    void SetClock(Clock clock) {
        precise_ = clock ? clock : &timeGetTime;
        coarse_ = clock ? clock : &GetTickCount;
    }
    void SetClocks(Clock precise, Clock coarse) {
        precise_ = precise;
        coarse_ = coarse;
    }
    void Mark() {
        // The precise reading first: a concurrent Passed that sees the new
        // coarse reading also sees the new precise one.
        at_.store(precise_(), std::memory_order_relaxed);
        coarseAt_.store(coarse_(), std::memory_order_release);
    }
    void Clear() {
        at_.store(0, std::memory_order_relaxed);
        coarseAt_.store(0, std::memory_order_release);
    }
    uint32_t At() const { return at_.load(std::memory_order_relaxed); }
    // intervalMs must be above kCoarseSlackMs.
    bool Passed(uint32_t intervalMs) const {
        if (ElapsedMs(coarse_(), coarseAt_.load(std::memory_order_acquire)) < intervalMs - kCoarseSlackMs)
            return false;
        return ElapsedMs(precise_(), at_.load(std::memory_order_relaxed)) >= intervalMs;
    }

private:
    Clock precise_ = &timeGetTime;
    Clock coarse_ = &GetTickCount;
    std::atomic<uint32_t> at_{0};
    std::atomic<uint32_t> coarseAt_{0};
};
