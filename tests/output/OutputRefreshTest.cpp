// An engine refreshes a running action with every new input value (every
// 15 ms poll while an analog input moves or a button ramps). A refresh must
// not disturb the action's timing: the key events are those of the same
// action left alone, except where the refresh changes what it holds.
#include "OutputFixture.h"

namespace {
constexpr uint32_t kPollMs = 15;
constexpr uint8_t kA = 'A';
constexpr uint8_t kB = 'B';

struct ModeRow {
    const char* name;
    bool mouse;
    bool repeat, toggle, tap;
    int32_t duty;
    uint32_t delayMs, periodMs;
};

class OutputRefresh : public OutputFixture {
protected:
    bool Play(const ModeRow& row) {
        if (!row.mouse) return Keys(0, {kA}, row.repeat, row.toggle, row.tap, row.duty, row.delayMs, row.periodMs);
        MouseArgs m;
        m.buttons[0] = true;
        m.repeat = row.repeat;
        m.toggle = row.toggle;
        m.tap = row.tap;
        m.duty = row.duty;
        m.delayMs = row.delayMs;
        m.periodMs = row.periodMs;
        return Mouse(0, m);
    }
    // Ticks for untilMs; before every tick at a poll time after the start,
    // `poll` runs (when given). Events with their time since the start.
    template <class Poll>
    Events Run(uint32_t untilMs, Poll poll) {
        const uint32_t start = sys.now;
        Events events;
        while (sys.now - start < untilMs) {
            const uint32_t t = sys.now - start;
            if (t > 0 && t % kPollMs == 0) poll(t);
            for (const std::string& call : Step()) events.emplace_back(sys.now - start, call);
        }
        return events;
    }
    Events Run(uint32_t untilMs) {
        return Run(untilMs, [](uint32_t) {});
    }
};

TEST_F(OutputRefresh, AnUnchangedRefreshOnEveryPollKeepsEveryModesTiming) {
    const ModeRow rows[] = {
        {"keys plain", false, false, false, false, -1, 0, 100},
        {"keys tap", false, false, false, true, -1, 0, 100},
        {"keys repeat", false, true, false, false, -1, 40, 40},
        {"keys toggle", false, false, true, false, -1, 0, 40},
        {"keys duty", false, false, false, false, 300, 0, 100},
        {"mouse plain", true, false, false, false, -1, 0, 100},
        {"mouse tap", true, false, false, true, -1, 0, 100},
        {"mouse repeat", true, true, false, false, -1, 40, 40},
        {"mouse toggle", true, false, true, false, -1, 0, 40},
        {"mouse duty", true, false, false, false, 300, 0, 100},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.name);
        out = std::make_unique<OrvKeyMse>(&target, sys);
        out->SetPreview(false);
        ASSERT_TRUE(Play(row));
        const Events alone = Run(400);
        ASSERT_FALSE(alone.empty());
        out = std::make_unique<OrvKeyMse>(&target, sys);
        out->SetPreview(false);
        ASSERT_TRUE(Play(row));
        const Events refreshed = Run(400, [&](uint32_t) { ASSERT_TRUE(Play(row)); });
        EXPECT_EQ(refreshed, alone);
    }
}

TEST_F(OutputRefresh, ATapTypesOnceWhileTheValueKeepsChanging) {
    // A slow trigger pull: the chord changes while the tap is down (handed
    // over key by key), the tap's time runs on, and once up it stays up.
    ASSERT_TRUE(Keys(0, {kA}, false, false, true));
    const Events events = Run(300, [&](uint32_t t) {
        ASSERT_TRUE(Keys(0, {t < 30 ? kA : kB}, false, false, true));
    });
    EXPECT_EQ(events, (Events{{5, "+41"}, {35, "-41"}, {35, "+42"}, {55, "-42"}}));
    EXPECT_EQ(out->QueuedActions(), 1u);
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), Calls{});
}

TEST_F(OutputRefresh, AChordChangedInAnUpPhaseGoesDownWithTheNextPhase) {
    // Toggle, half period 20: up from 25 to 45. The chord changes at 30.
    ASSERT_TRUE(Keys(0, {kA}, false, true, false, -1, 0, 40));
    const Events events = Run(70, [&](uint32_t t) {
        ASSERT_TRUE(Keys(0, {t < 30 ? kA : kB}, false, true, false, -1, 0, 40));
    });
    EXPECT_EQ(events, (Events{{5, "+41"}, {25, "-41"}, {45, "+42"}, {65, "-42"}}));
}

TEST_F(OutputRefresh, DutyTakesTheNewOnTimeWithoutAKeyEvent) {
    // 250 of a 100 ms period, then 500 from the first poll on: the press of
    // the first period lasts until 50 ms into it, and the up phase stays up.
    ASSERT_TRUE(Keys(0, {kA}, false, false, false, 250));
    const Events events = Run(210, [&](uint32_t) { ASSERT_TRUE(Keys(0, {kA}, false, false, false, 500)); });
    EXPECT_EQ(events, (Events{{5, "+41"}, {55, "-41"}, {105, "+41"}, {155, "-41"}, {205, "+41"}}));
}

TEST_F(OutputRefresh, AMouseTapsSpeedFollowsTheValueAndItsButtonTapsOnce) {
    MouseArgs tap;
    tap.speedX = 33000;
    tap.buttons[0] = true;
    tap.tap = true;
    tap.periodMs = 40;
    ASSERT_TRUE(Mouse(0, tap));
    const Events events = Run(150, [&](uint32_t t) {
        tap.speedX = 33000 * static_cast<int32_t>(1 + t / kPollMs);
        ASSERT_TRUE(Mouse(0, tap));
    });
    EXPECT_EQ(events, (Events{{5, "+L"}, {5, "move 5,0"}, {10, "move 5,0"}, {15, "move 5,0"},
                              {20, "move 10,0"}, {25, "-L"}}));
    EXPECT_EQ(out->ButtonHold(0), 0);
}
}  // namespace
