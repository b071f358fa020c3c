#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "frame/ElapsedMs.h"

// "Have intervalMs passed since Mark()?" on the precise millisecond clock
// (timeGetTime). The cheap system tick is read first: while it shows less
// than intervalMs minus its own granularity, the answer is certainly no and
// the precise clock is not read at all. Where timeGetTime is a system call
// (Wine) this keeps a query that comes early almost free.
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
        at_ = precise_();
        coarseAt_ = coarse_();
    }
    void Clear() { at_ = coarseAt_ = 0; }
    uint32_t At() const { return at_; }
    // intervalMs must be above kCoarseSlackMs.
    bool Passed(uint32_t intervalMs) const {
        if (ElapsedMs(coarse_(), coarseAt_) < intervalMs - kCoarseSlackMs) return false;
        return ElapsedMs(precise_(), at_) >= intervalMs;
    }

private:
    Clock precise_ = &timeGetTime;
    Clock coarse_ = &GetTickCount;
    uint32_t at_ = 0;
    uint32_t coarseAt_ = 0;
};
