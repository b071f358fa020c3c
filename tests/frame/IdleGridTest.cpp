#include <gtest/gtest.h>

#include "frame/IdleGrid.h"

namespace {
constexpr uint32_t kPeriod = 100;
}  // namespace

TEST(IdleGrid, AnIdleWorkerSleepsAndOnlyTheFirstPostWakesIt) {
    IdleGrid grid(kPeriod);
    grid.Passed(1000);
    EXPECT_EQ(grid.WaitMs(1000, true), BaseThread::kNoTimeout);
    EXPECT_TRUE(grid.Woken());
    // The worker is already on its way: later posts leave the event alone.
    EXPECT_FALSE(grid.Woken());
}

TEST(IdleGrid, AWorkerWithWorkIsNeverWokenByPosts) {
    IdleGrid grid(kPeriod);
    grid.Passed(1000);
    EXPECT_EQ(grid.WaitMs(1000, false), kPeriod);
    EXPECT_FALSE(grid.Woken());
}

TEST(IdleGrid, PassesStayAPeriodApartAfterAWake) {
    struct Case {
        uint32_t wokenAt;   // ms after the last pass
        bool due;           // the woken worker passes at once
        uint32_t waitMs;    // its wait when it does not
    };
    const Case cases[] = {{10, false, 90}, {99, false, 1}, {100, true, 0}, {5000, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wokenAt);
        IdleGrid grid(kPeriod);
        grid.Passed(1000);
        grid.WaitMs(1000, true);
        ASSERT_TRUE(grid.Woken());
        const uint32_t now = 1000 + c.wokenAt;
        EXPECT_EQ(grid.Due(now), c.due);
        if (!c.due) {
            EXPECT_EQ(grid.WaitMs(now, false), c.waitMs);
            // After the pass at the end of that wait, full periods again.
            grid.Passed(now + c.waitMs);
            EXPECT_EQ(grid.WaitMs(now + c.waitMs, false), kPeriod);
        }
    }
}

TEST(IdleGrid, AcrossTheCounterWrapTheRestIsStillMeasured) {
    IdleGrid grid(kPeriod);
    grid.Passed(0xFFFFFFF0u);
    grid.WaitMs(0xFFFFFFF0u, true);
    ASSERT_TRUE(grid.Woken());
    EXPECT_FALSE(grid.Due(0x10u));
    EXPECT_EQ(grid.WaitMs(0x10u, false), kPeriod - 0x1Fu);
}

TEST(IdleGrid, AHaltedWorkerIsNotWokenUntilItRestarts) {
    IdleGrid grid(kPeriod);
    grid.WaitMs(1000, true);
    grid.Halt();
    EXPECT_FALSE(grid.Woken());
    // A wait that begins after the halt does not count as a sleep either.
    EXPECT_EQ(grid.WaitMs(1000, true), BaseThread::kNoTimeout);
    EXPECT_FALSE(grid.Woken());
    grid.Restart();
    grid.WaitMs(1000, true);
    EXPECT_TRUE(grid.Woken());
}
