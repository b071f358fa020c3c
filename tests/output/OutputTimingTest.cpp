// The timing modes of key actions, observed as the key events they send.
#include "OutputFixture.h"

namespace {
constexpr uint8_t kA = 'A';

struct TimingRow {
    const char* name;
    bool repeat, toggle, tap;
    int32_t duty;
    uint32_t delayMs, periodMs;
    uint32_t tickMs;
    int stopAt;  // ms after the start at which StopAction is called, -1 none
    bool delayed;
    uint32_t untilMs;
    Events expected;
    size_t queuedAfter;
};

class OutputTiming : public OutputFixture {};

TEST_F(OutputTiming, ModesProduceTheirPressAndReleaseTimes) {
    const TimingRow rows[] = {
        {"plain hold until stopped", false, false, false, -1, 0, 100, 5, 100, false, 200,
         {{5, "+41"}, {105, "-41"}}, 0},
        {"repeat: delay 500, period 100", true, false, false, -1, 500, 100, 5, -1, false, 720,
         {{5, "+41"}, {510, "-41"}, {555, "+41"}, {605, "-41"}, {655, "+41"}, {705, "-41"}}, 1},
        {"toggle every half period", false, true, false, -1, 0, 100, 5, -1, false, 160,
         {{5, "+41"}, {55, "-41"}, {105, "+41"}, {155, "-41"}}, 1},
        {"tap releases after half a period and stays up", false, false, true, -1, 0, 100, 5, -1,
         false, 300, {{5, "+41"}, {55, "-41"}}, 1},
        {"duty 0 releases at the tick after each press", false, false, false, 0, 0, 100, 5, -1,
         false, 120, {{5, "+41"}, {10, "-41"}, {105, "+41"}, {110, "-41"}}, 1},
        {"duty 1000 stays pressed until stopped", false, false, false, 1000, 0, 100, 5, 300, false,
         400, {{5, "+41"}, {305, "-41"}}, 0},
        {"duty 250 of a 100 ms period", false, false, false, 250, 0, 100, 5, -1, false, 140,
         {{5, "+41"}, {30, "-41"}, {105, "+41"}, {130, "-41"}}, 1},
        {"delayed stop keeps the key down for the delay", false, false, false, -1, 200, 100, 5, 100,
         true, 400, {{5, "+41"}, {305, "-41"}}, 0},
        {"delayed stop of a toggle keeps toggling, then ends", false, true, false, -1, 150, 100, 5,
         80, true, 400,
         {{5, "+41"}, {55, "-41"}, {130, "+41"}, {180, "-41"}, {230, "+41"}, {235, "-41"}}, 0},
        // Late ticks: the overshoot of each phase carries into the next, so
        // the period holds on average (without the carry: every 14 ms).
        {"toggle with 7 ms ticks carries the overshoot", false, true, false, -1, 0, 20, 7, -1,
         false, 91,
         {{7, "+41"}, {21, "-41"}, {28, "+41"}, {42, "-41"}, {49, "+41"}, {63, "-41"},
          {70, "+41"}, {77, "-41"}, {91, "+41"}}, 1},
    };
    for (const TimingRow& row : rows) {
        SCOPED_TRACE(row.name);
        out = std::make_unique<OrvKeyMse>(&target, sys);
        out->SetPreview(false);
        size_t before = sys.CallCount();
        const uint32_t start = sys.now;
        ASSERT_TRUE(Keys(0, {kA}, row.repeat, row.toggle, row.tap, row.duty, row.delayMs, row.periodMs));
        Events events;
        while (sys.now - start < row.untilMs) {
            for (const std::string& call : Step(row.tickMs)) events.emplace_back(sys.now - start, call);
            if (row.stopAt >= 0 && sys.now - start == static_cast<uint32_t>(row.stopAt)) {
                EXPECT_TRUE(out->StopAction(Owner(0), row.delayed));
            }
        }
        EXPECT_EQ(events, row.expected);
        EXPECT_EQ(out->QueuedActions(), row.queuedAfter);
        out.reset();
        // Whatever path ended it, the key is up again.
        auto calls = Since(before);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "-41");
    }
}

TEST_F(OutputTiming, NewActionWaitsForTheNextTickAndStopsOnTheOneAfter) {
    // Started and stopped before any tick: still pressed once, released at
    // the following tick.
    ASSERT_TRUE(Keys(0, {kA}));
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), Calls{"+41"});
    EXPECT_EQ(Step(), Calls{"-41"});
    EXPECT_EQ(out->QueuedActions(), 0u);
    EXPECT_EQ(Step(), Calls{});
}

TEST_F(OutputTiming, DelayedStopOfRefreshedKeyActionEndsButRefreshedMouseActionRuns) {
    MouseArgs left;
    left.buttons[0] = true;
    left.delayMs = 50;
    ASSERT_TRUE(Keys(0, {kA}, false, false, false, -1, 50, 100));
    ASSERT_TRUE(Mouse(1, left));
    EXPECT_EQ(Step(), (Calls{"+41", "+L"}));
    ASSERT_TRUE(out->StopAction(Owner(0), true));
    ASSERT_TRUE(out->StopAction(Owner(1), true));
    // The refresh of the key action keeps its stop; the mouse one cancels it.
    ASSERT_TRUE(Keys(0, {kA}, false, false, false, -1, 50, 100));
    ASSERT_TRUE(Mouse(1, left));
    Events events = RunUntil(sys.now, 200);
    EXPECT_EQ(events, (Events{{55, "-41"}}));
    EXPECT_EQ(out->QueuedActions(), 1u);
    EXPECT_EQ(out->ButtonHold(0), 1);
}

TEST_F(OutputTiming, ElapsedTimeAcrossTheClockWrapIsOneLess) {
    // A speed of 33000 moves one pixel per millisecond: each move shows the
    // tick's dt.
    struct Row { uint32_t from, to; long expectedMove; };
    const Row rows[] = {
        {1000, 1005, 5},
        {0xFFFFFFFEu, 3, 4},
        {0xFFFFFFFFu, 9, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        sys.now = row.from;
        out = std::make_unique<OrvKeyMse>(&target, sys);
        out->SetPreview(false);
        MouseArgs m;
        m.speedX = 33000;
        ASSERT_TRUE(Mouse(0, m));
        size_t before = sys.CallCount();
        sys.now = row.to;
        out->Tick();
        EXPECT_EQ(Since(before), Calls{"move " + std::to_string(row.expectedMove) + ",0"});
    }
}

TEST_F(OutputTiming, NullOwnersAreRefusedAndUnknownOwnersStopQuietly) {
    const uint8_t keys[4] = {kA, 0, 0, 0};
    const bool buttons[5] = {true, false, false, false, false};
    EXPECT_FALSE(out->PlayKeys(nullptr, keys, false, false, false, -1, 0, 100));
    EXPECT_FALSE(out->PlayMouse(nullptr, 1, 1, buttons, -1, -1, 0, 0, false, false, false, -1,
                                false, false, 0, 100));
    EXPECT_FALSE(out->StopAction(nullptr, false));
    EXPECT_TRUE(out->StopAction(Owner(3), false));
    EXPECT_EQ(out->QueuedActions(), 0u);
    EXPECT_EQ(Step(), Calls{});
}

TEST_F(OutputTiming, OneActionPerOwnerAndKind) {
    MouseArgs right;
    right.buttons[2] = true;
    ASSERT_TRUE(Keys(0, {kA}));
    ASSERT_TRUE(Keys(0, {'B'}));  // a refresh, not a second action
    ASSERT_TRUE(Mouse(0, right));  // the same owner's mouse action is its own
    EXPECT_EQ(out->QueuedActions(), 2u);
    // The first tick presses the chord of creation, then the refresh applies.
    EXPECT_EQ(Step(), (Calls{"+41", "+R"}));
    EXPECT_EQ(Step(), (Calls{"-41", "+42"}));
    // StopAction takes the first queued action of the owner, of either kind.
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), Calls{"-42"});
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), Calls{"-R"});
    EXPECT_EQ(out->QueuedActions(), 0u);
}
}  // namespace
