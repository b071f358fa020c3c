// The precise clock decides; the coarse tick may only answer "not yet" when
// even its worst lag cannot hide the interval.
#include <gtest/gtest.h>

#include "padmap/IntervalClock.h"

namespace {
struct Clocks {
    static inline DWORD precise = 0, coarse = 0;
    static inline int preciseReads = 0;
    static DWORD WINAPI Precise() { ++preciseReads; return precise; }
    static DWORD WINAPI Coarse() { return coarse; }
};
}  // namespace

TEST(IntervalClock, PreciseClockDecidesCoarseTickOnlyShortCuts) {
    struct Row { DWORD coarseAfter, preciseAfter; bool passed; bool readsPrecise; };
    const Row rows[] = {
        {0, 0, false, false},
        {83, 99, false, false},   // the tick lags at most 16 ms: certainly early
        {84, 99, false, true},
        {84, 100, true, true},
        {90, 120, true, true},
        {100, 100, true, true},
        {200, 200, true, true},
        {0xFFFFFF00u, 0xFFFFFF00u, true, true},  // far beyond, no wrap of the test
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.coarseAfter << "/" << r.preciseAfter);
        IntervalClock clock;
        clock.SetClocks(&Clocks::Precise, &Clocks::Coarse);
        Clocks::precise = 5000;
        Clocks::coarse = 7000;
        clock.Mark();
        EXPECT_EQ(5000u, clock.At());
        Clocks::preciseReads = 0;
        Clocks::precise = 5000 + r.preciseAfter;
        Clocks::coarse = 7000 + r.coarseAfter;
        EXPECT_EQ(r.passed, clock.Passed(100));
        EXPECT_EQ(r.readsPrecise ? 1 : 0, Clocks::preciseReads);
    }
}
