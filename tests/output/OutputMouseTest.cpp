// Mouse actions: buttons, summed movement, centre positioning, confinement,
// absolute targets and wheels, observed as the recorded input.
#include "OutputFixture.h"

namespace {
class OutputMouse : public OutputFixture {};

MouseArgs Speed(int32_t x, int32_t y) {
    MouseArgs m;
    m.speedX = x;
    m.speedY = y;
    return m;
}

MouseArgs Centre(int32_t x, int32_t y) {
    // With centre set, the two values are deflections in thousandths of the window radius instead
    // of speeds. A value of 0 leaves that axis to the other actions.
    MouseArgs m = Speed(x, y);
    m.confine = m.centre = true;
    return m;
}

TEST_F(OutputMouse, ButtonsUseTheirOwnFlagsAndData) {
    struct Row { int index; DWORD down, up, data; const char* name; };
    // The index order is left, middle, right, X1, X2, so index 1 is the middle button. Both X
    // buttons share the same down and up flags, and only mouseData tells them apart, which is why
    // it must be set on the release as well.
    const Row rows[] = {
        {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, "left"},
        {1, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0, "middle"},
        {2, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0, "right"},
        {3, MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1, "X1"},
        {4, MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2, "X2"},
    };
    sys.extraInfo = 0x777;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MouseArgs m;
        m.buttons[row.index] = true;
        size_t before = sys.CallCount();
        ASSERT_TRUE(Mouse(0, m));
        Step();
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        Step();
        auto calls = sys.Calls();
        ASSERT_EQ(calls.size(), before + 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(calls[before + i].size(), 1u);
            const INPUT& in = calls[before + i][0];
            EXPECT_EQ(in.type, static_cast<DWORD>(INPUT_MOUSE));
            EXPECT_EQ(in.mi.dwFlags, i == 0 ? row.down : row.up);
            EXPECT_EQ(in.mi.mouseData, row.data);
            EXPECT_EQ(in.mi.dx, 0);
            EXPECT_EQ(in.mi.dy, 0);
            EXPECT_EQ(in.mi.time, 0u);
            EXPECT_EQ(in.mi.dwExtraInfo, 0x777u);
        }
    }
}

TEST_F(OutputMouse, SeveralButtonsGoDownAscendingAndUpDescending) {
    MouseArgs m;
    m.buttons = {true, false, true, true, false};
    MouseArgs other;
    other.buttons = {true, false, false, false, false};
    ASSERT_TRUE(Mouse(0, m));
    ASSERT_TRUE(Mouse(1, other));
    // The left button is wanted by both actions and goes down once, with a hold count of 2.
    // Stopping the first action lowers that to 1, so its release is left to the second stop.
    EXPECT_EQ(Step(), (Calls{"+L", "+R", "+X1"}));
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), (Calls{"-X1", "-R"}));  // left is still held by the other
    ASSERT_TRUE(out->StopAction(Owner(1), false));
    EXPECT_EQ(Step(), Calls{"-L"});
}

TEST_F(OutputMouse, SpeedsSumAndCarrySubPixels) {
    // 1000 + 2000 = 3000 units: 15000 per 5 ms tick, a pixel every 2.2 ticks.
    ASSERT_TRUE(Mouse(0, Speed(1000, 0)));
    ASSERT_TRUE(Mouse(1, Speed(2000, 0)));
    std::vector<int> movedAt;
    for (int tick = 1; tick <= 11; ++tick) {
        Calls calls = Step();
        if (!calls.empty()) {
            EXPECT_EQ(calls, Calls{"move 1,0"});
            movedAt.push_back(tick);
        }
    }
    // A pixel costs 33000 units and the rest is carried over. Tick 3 reaches 45000, moves one
    // pixel and keeps 12000; tick 5 reaches 42000 and keeps 9000. Tick 11 arrives at exactly 33000
    // and leaves nothing, so the negative half below starts from zero.
    EXPECT_EQ(movedAt, (std::vector<int>{3, 5, 7, 9, 11}));

    // Negative speeds truncate toward zero the same way.
    ASSERT_TRUE(Mouse(0, Speed(-1000, 0)));
    ASSERT_TRUE(Mouse(1, Speed(-2000, 0)));
    movedAt.clear();
    for (int tick = 1; tick <= 5; ++tick) {
        Calls calls = Step();
        if (!calls.empty()) {
            EXPECT_EQ(calls, Calls{"move -1,0"});
            movedAt.push_back(tick);
        }
    }
    // The sums run -15000, -30000, -45000. The third gives one pixel left and keeps -12000, and
    // the fifth reaches -42000. Rounding down instead of toward zero would already move the
    // pointer on the first tick.
    EXPECT_EQ(movedAt, (std::vector<int>{3, 5}));
}

TEST_F(OutputMouse, CentreActionDecidesXAloneAndReturnsToTheCentre) {
    out->SetWindowRect(0, 0, 800, 600);  // radius 501
    ASSERT_TRUE(Mouse(0, Speed(1000, 33000)));
    ASSERT_TRUE(Mouse(1, Speed(2000, 0)));
    // X has collected only 15000 of the 33000 units a pixel needs, while 33000 on Y gives 165000
    // per tick, or 5 pixels.
    EXPECT_EQ(Step(), Calls{"move 0,5"});
    ASSERT_TRUE(Mouse(2, Centre(500, 0)));
    // X: centre 400 plus 501 * 500 / 1000; Y keeps the summed relative speed.
    EXPECT_EQ(Step(), Calls{"abs 650,200 | move 0,5"});
    ASSERT_TRUE(Mouse(2, Centre(1000, 0)));  // 400 + 501, limited to 799
    EXPECT_EQ(Step(), Calls{"abs 799,200 | move 0,5"});
    ASSERT_TRUE(out->StopAction(Owner(2), false));
    // Stopping the centre action costs one more tick with an absolute move, which puts X back at
    // the window centre, 400. Only after that do the relative speeds drive X again.
    EXPECT_EQ(Step(), Calls{"abs 400,200 | move 0,5"});
    // Then X follows the two relative actions again.
    EXPECT_EQ(Step(), Calls{"move 0,5"});
    EXPECT_EQ(Step(), Calls{"move 0,5"});
    // X needs three ticks for its pixel: 15000, 30000, 45000. The 15000 collected before the
    // centre action took over is therefore gone; had it been kept, the pixel would have come one
    // tick earlier.
    EXPECT_EQ(Step(), Calls{"move 1,5"});
}

TEST_F(OutputMouse, CentreBeforeAnyWindowRectLeavesThePointer) {
    struct Row { bool cursorOk; const char* expected; };
    // Without a window there is no centre to measure from, so even a full deflection resolves to
    // the current cursor position, 300,200 in the fake. If the cursor query fails, 0,0 is used in
    // its place.
    const Row rows[] = {{true, "abs 300,200"}, {false, "abs 0,0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        sys.cursorOk = row.cursorOk;
        ASSERT_TRUE(Mouse(0, Centre(1000, -1000)));
        EXPECT_EQ(Step(), Calls{row.expected});
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        Step();
    }
}

TEST_F(OutputMouse, RadiusIsHalfTheDiagonalPlusOne) {
    struct Row { int32_t l, t, r, b, radius; };
    // The fraction is dropped before the one is added. A 200 x 200 window has a diagonal of 282.8,
    // half of which is 141.4, giving 142. An empty window still has a radius of 1.
    const Row rows[] = {
        {0, 0, 800, 600, 501}, {0, 0, 0, 0, 1}, {10, 10, 11, 11, 1}, {-100, -100, 100, 100, 142},
        {0, 0, 1920, 1080, 1102},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.l << "," << row.t << "," << row.r << "," << row.b);
        out->SetWindowRect(row.l, row.t, row.r, row.b);
        EXPECT_EQ(out->Radius(), row.radius);
    }
}

TEST_F(OutputMouse, ConfinementStopsAtTheWindowEdges) {
    struct Row { const char* name; POINT cursor; MouseArgs m; const char* expected; };
    MouseArgs left = Speed(-33000, 0), right = Speed(33000, 0), up = Speed(0, -33000),
              down = Speed(0, 33000), free = Speed(33000, 0);
    left.confine = right.confine = up.confine = down.confine = true;
    // Each speed asks for 5 pixels, and the window covers 100 to 299 on both axes because its
    // right and bottom edges are exclusive. From 297 the target 302 is cut to 299, leaving 2; from
    // 102 the target 97 is raised to 100, leaving -2. A move cut down to nothing is still sent, as
    // "move 0,0".
    const Row rows[] = {
        {"left edge", {102, 200}, left, "move -2,0"},
        {"right edge is right - 1", {297, 200}, right, "move 2,0"},
        {"landing on right is held at right - 1", {295, 200}, right, "move 4,0"},
        {"already at right - 1", {299, 200}, right, "move 0,0"},
        {"inside", {200, 200}, right, "move 5,0"},
        {"top edge", {200, 103}, up, "move 0,-3"},
        {"bottom edge is bottom - 1", {200, 296}, down, "move 0,3"},
        {"not confined", {297, 200}, free, "move 5,0"},
    };
    out->SetWindowRect(100, 100, 300, 300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The limit is measured from the cursor position at the time of the tick, so it has to be
        // set before Step().
        sys.cursor = row.cursor;
        ASSERT_TRUE(Mouse(0, row.m));
        EXPECT_EQ(Step(), Calls{row.expected});
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        Step();
    }
}

TEST_F(OutputMouse, AbsoluteTargetMovesThePointerAndIsNotCancelledByLaterActions) {
    MouseArgs corner;
    // 0 is a real coordinate here. An axis without a target is marked by -1, the default in
    // MouseArgs, so the top left corner must not be taken for "no target".
    corner.absX = 0;
    corner.absY = 0;
    ASSERT_TRUE(Mouse(0, corner));
    EXPECT_EQ(Step(), Calls{"abs 0,0"});
    ASSERT_TRUE(Mouse(1, Speed(33000, 0)));
    // The target belongs to a queued action and is sent again on each tick until that action is
    // stopped. The relative move follows it within the same call.
    EXPECT_EQ(Step(), Calls{"abs 0,0 | move 5,0"});
}

// A desktop of monitors as GetSystemMetrics describes it.
struct Desktop {
    const char* name;
    int left, top, width, height;
};

class OutputPointer : public OutputFixture {
protected:
    void Use(const Desktop& d) {
        sys.screenWidth = 1920;  // the primary, at (0, 0)
        sys.screenHeight = 1080;
        sys.virtualLeft = d.left;
        sys.virtualTop = d.top;
        sys.virtualWidth = d.width;
        sys.virtualHeight = d.height;
    }
    // The pixel the single absolute move of the next tick lands on.
    POINT TargetLands(const Desktop& d, int32_t x, int32_t y) {
        MouseArgs m;
        m.absX = x;
        m.absY = y;
        // The same owner is used for each target, so a further call refreshes the one queued
        // action and replaces its target. Actions do not pile up, even over thousands of pixels.
        EXPECT_TRUE(Mouse(0, m));
        // Recorded calls are dropped so that the next tick's call is the only one left. A call
        // count taken before this helper runs is no longer valid afterwards.
        sys.Clear();
        sys.now += 5;
        out->Tick();
        const auto calls = sys.Calls();
        EXPECT_EQ(calls.size(), 1u);
        // The EXPECT above records a failure but does not leave the function, and ASSERT cannot be
        // used in a function that returns a value. Returning an impossible pixel avoids indexing
        // an empty call and makes the caller's comparison fail too.
        if (calls.size() != 1 || calls.back().size() != 1) return POINT{-99999, -99999};
        const INPUT& in = calls.back()[0];
        // MOUSEEVENTF_VIRTUALDESK makes the 0 to 65535 range span all monitors. Without it the
        // same numbers would be scaled to the primary monitor alone.
        EXPECT_EQ(in.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK));
        return Landing(in, d.left, d.top, d.width, d.height);
    }
};

TEST_F(OutputPointer, EveryTargetPixelOfTheDesktopIsTheOneReached) {
    // The wider the desktop, the less room there is for rounding: at 40960 pixels a column is only
    // about 1.6 of the 65536 absolute units wide, so a small error in the scaling lands on a
    // neighbouring column.
    const Desktop desktops[] = {
        {"one 1920 x 1080 monitor", 0, 0, 1920, 1080},
        {"a 1280 x 1024 monitor left of the primary", -1280, -200, 3200, 1280},
        {"a second 1920 monitor right of the primary", 0, 0, 3840, 1080},
        {"a wall 40960 wide", 0, 0, 40960, 1080},
    };
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(d.name);
        Use(d);
        // Every column right of the origin that a target can name, and
        // every row of the primary.
        for (int32_t x = 0; x < d.left + d.width && !HasFailure(); ++x) {
            const POINT p = TargetLands(d, x, 0);
            ASSERT_EQ(p.x, x);
            ASSERT_EQ(p.y, 0);
        }
        for (int32_t y = 0; y < 1080 && !HasFailure(); ++y) ASSERT_EQ(TargetLands(d, 0, y).y, y);
    }
}

TEST_F(OutputPointer, TargetsBeyondTheDesktopStopAtItsLastPixel) {
    // The position word names targets up to 65534; beyond 32768 a 32-bit
    // product of the pixel and 65535 overflows.
    const Desktop d{"four monitors in a row", 0, 0, 7680, 1080};
    Use(d);
    struct Row { int32_t x, y; LONG landX, landY; };
    // 32769 * 65535 is 2147516415, just above the largest signed 32-bit value, 2147483647. Such
    // targets must end up on the last column, 7679, or the last row, 1079, and each axis is
    // limited on its own.
    const Row rows[] = {{32769, 500, 7679, 500}, {40000, 1079, 7679, 1079}, {65534, 65534, 7679, 1079},
                        {7679, 40000, 7679, 1079}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        const POINT p = TargetLands(d, r.x, r.y);
        EXPECT_EQ(p.x, r.landX);
        EXPECT_EQ(p.y, r.landY);
    }
}

TEST_F(OutputPointer, ATargetOnOneAxisKeepsTheCursorsOtherCoordinate) {
    // The cursor on a monitor above and left of the primary.
    const Desktop d{"left and above", -1280, -1024, 3200, 2104};
    Use(d);
    sys.cursor = {-700, -300};
    // The -1 leaves Y without a target, so the cursor's own -300 has to be sent. Absolute units
    // count from the top of the desktop at -1024, so this row is 724 pixels down, and a negative
    // coordinate must not be cut to 0.
    const POINT p = TargetLands(d, 100, -1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, -300);
}

TEST_F(OutputPointer, CentrePositionInAWindowOnAMonitorLeftOfThePrimary) {
    const Desktop d{"a 1280 x 1024 monitor left of the primary", -1280, 0, 3200, 1080};
    Use(d);
    struct Row { const char* name; int32_t l, t, r, b, deflectionX, deflectionY; LONG x, y; };
    const Row rows[] = {
        // 800 x 600: radius 501.
        {"at the centre", -1280, 100, -480, 700, 0, 0, -880, 400},
        {"a deflection limited by the window", -1280, 100, -480, 700, 1000, -1000, -481, 100},
        // The window's last column is -1, a coordinate like any other.
        {"up to the primary's edge", -800, 0, 0, 600, 1000, 0, -1, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        out->SetWindowRect(row.l, row.t, row.r, row.b);
        // A deflection of 0 would leave the axis out of centre positioning, so 1 is passed in its
        // place. It keeps the axis active yet adds no pixel, since 501 * 1 / 1000 truncates to 0.
        ASSERT_TRUE(Mouse(0, Centre(row.deflectionX == 0 ? 1 : row.deflectionX, row.deflectionY == 0 ? 1 : row.deflectionY)));
        const size_t before = sys.CallCount();
        Step();
        const auto calls = sys.Calls();
        ASSERT_EQ(calls.size(), before + 1);
        ASSERT_EQ(calls.back().size(), 1u) << Describe(calls.back());
        const POINT p = Landing(calls.back()[0], d.left, d.top, d.width, d.height);
        EXPECT_EQ(p.x, row.x);
        EXPECT_EQ(p.y, row.y);
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        Step();
    }
}

TEST_F(OutputMouse, OneCallPerTickInTheOrderAbsoluteCentreRelativeWheels) {
    out->SetWindowRect(0, 0, 800, 600);
    MouseArgs target;
    target.absX = 10;
    MouseArgs wheels = Speed(33000, 0);
    wheels.hWheel = -250000;
    wheels.vWheel = 250000;
    ASSERT_TRUE(Mouse(0, target));
    ASSERT_TRUE(Mouse(1, Centre(0, 1000)));  // centre on Y: 300 + 501, limited to 599
    ASSERT_TRUE(Mouse(2, wheels));
    // All parts of a tick travel in one call. The target names only X, so its Y is the cursor's
    // 200; the centre move claims only Y, so it keeps the target's X of 10. Both wheels turn
    // against the sign of their speed.
    EXPECT_EQ(Step(), Calls{"abs 10,200 | abs 10,599 | move 5,0 | hwheel 30 | wheel -30"});
}

TEST_F(OutputMouse, WheelStepsEveryIntervalAndKeepsTimeAcrossASignChange) {
    struct Segment { int ticks; int32_t vWheel; };
    struct Row { const char* name; std::vector<Segment> segments; std::vector<std::pair<int, std::string>> expected; };
    // The time between steps is 250000 divided by the sum, so 1000 gives 250 ms, or 50 ticks.
    // After the sign change, 20 ticks one way and 30 the other still make 50, and the step takes
    // the new direction. A single tick with a zero sum starts the count again: 20 + 1 + 50 is 71.
    const Row rows[] = {
        {"sum 1000: a step every 250 ms", {{200, 1000}},
         {{50, "wheel -30"}, {100, "wheel -30"}, {150, "wheel -30"}, {200, "wheel -30"}}},
        {"sign change keeps the collected time", {{20, 1000}, {40, -1000}}, {{50, "wheel 30"}}},
        {"a zero sum clears it", {{20, 1000}, {1, 0}, {60, 1000}}, {{71, "wheel -30"}}},
        {"sum 250000 or more: a step every tick", {{3, 300000}},
         {{1, "wheel -30"}, {2, "wheel -30"}, {3, "wheel -30"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<int, std::string>> seen;
        int tick = 0;
        for (const Segment& s : row.segments) {
            MouseArgs m;
            m.vWheel = s.vWheel;
            ASSERT_TRUE(Mouse(0, m));
            for (int i = 0; i < s.ticks; ++i) {
                ++tick;
                for (const std::string& call : Step()) seen.emplace_back(tick, call);
            }
        }
        EXPECT_EQ(seen, row.expected);
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        // This tick has no wheel action left, so its sum is zero and the collected time is
        // cleared. Each row therefore starts its count from nothing.
        Step();
    }
}

TEST_F(OutputMouse, TapMovesAndHoldsOnlyDuringItsFirstHalfPeriod) {
    MouseArgs tap = Speed(33000, 0);
    tap.buttons[0] = true;
    tap.tap = true;
    tap.periodMs = 40;
    ASSERT_TRUE(Mouse(0, tap));
    // Half of the 40 ms period is 20 ms, so the button is down from 5 to 25. The pointer moves on
    // the four ticks from 5 to 20, but no longer on the tick that releases the button.
    Events expected = {{5, "+L"}, {5, "move 5,0"}, {10, "move 5,0"}, {15, "move 5,0"},
                       {20, "move 5,0"}, {25, "-L"}};
    EXPECT_EQ(RunUntil(sys.now, 100), expected);
    // An ended tap stays queued until its owner stops it, so that a later refresh finds it and
    // does not start a new tap.
    EXPECT_EQ(out->QueuedActions(), 1u);
}

TEST_F(OutputMouse, RefreshInRepeatModeKeepsRepeating) {
    MouseArgs repeat;
    repeat.buttons[0] = true;
    repeat.repeat = true;
    repeat.delayMs = 20;
    repeat.periodMs = 20;
    ASSERT_TRUE(Mouse(0, repeat));
    const uint32_t start = sys.now;
    Events events = RunUntil(start, 40);
    ASSERT_TRUE(Mouse(0, repeat));
    for (auto& e : RunUntil(start, 60)) events.push_back(e);
    // The refresh comes at 40, between the press at 35 and the release at 45. The 10 ms half
    // periods run on through it; a restart would have applied the 20 ms delay again and shifted
    // the events that follow.
    EXPECT_EQ(events, (Events{{5, "+L"}, {30, "-L"}, {35, "+L"}, {45, "-L"}, {55, "+L"}}));
}

TEST_F(OutputMouse, RefreshHandsButtonsOver) {
    MouseArgs left, right;
    left.buttons[0] = true;
    right.buttons[2] = true;
    struct Row { const char* name; int32_t duty; };
    const Row rows[] = {{"plain", -1}, {"duty", 1000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A duty of 1000 fills the whole period, so the left button is still down when the refresh
        // swaps it for the right one. Both rows can then expect the same events.
        left.duty = right.duty = row.duty;
        ASSERT_TRUE(Mouse(0, left));
        EXPECT_EQ(Step(), Calls{"+L"});
        ASSERT_TRUE(Mouse(0, right));
        EXPECT_EQ(Step(), (Calls{"-L", "+R"}));
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        EXPECT_EQ(Step(), Calls{"-R"});
    }
}

TEST_F(OutputMouse, PreviewMovesNothing) {
    out->SetPreview(true);
    out->SetWindowRect(0, 0, 800, 600);
    MouseArgs all = Centre(500, 0);
    all.buttons[1] = true;
    all.absY = 5;
    all.vWheel = 300000;
    ASSERT_TRUE(Mouse(0, all));
    ASSERT_TRUE(Mouse(1, Speed(33000, 33000)));
    Step();
    Step();
    // Hold counts are kept in preview just as in normal output. Only the sending is left out,
    // which the call count of 0 at the end confirms for buttons, pointer and wheel alike.
    EXPECT_EQ(out->ButtonHold(1), 1);
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    Step();
    EXPECT_EQ(out->ButtonHold(1), 0);
    EXPECT_EQ(sys.CallCount(), 0u);
}
}  // namespace

TEST_F(OutputMouse, OnlyATickWithMouseInputAsksWhereTheCursorIs) {
    MouseArgs button;
    button.buttons[0] = true;
    MouseArgs wheel;
    wheel.vWheel = 250000;
    MouseArgs target;
    target.absX = 40;
    enum Queued { kNothing, kKey, kMouse };
    struct Row {
        const char* name;
        Queued queued;
        MouseArgs mouse;
        bool asks;
    };
    // A held key or button sends nothing after its press, so its ticks have no need of the cursor
    // position. The other three send input on each tick: 33000 moves 5 pixels, 250000 turns the
    // wheel every time, and an absolute target is repeated.
    const Row rows[] = {{"nothing queued", kNothing, MouseArgs{}, false},
                        {"a held key", kKey, MouseArgs{}, false},
                        {"a held mouse button", kMouse, button, false},
                        {"a moving pointer", kMouse, Speed(33000, 0), true},
                        {"a turning wheel", kMouse, wheel, true},
                        {"an absolute target", kMouse, target, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.queued == kKey) {
            ASSERT_TRUE(Keys(0, {'A', 0, 0, 0}));
        }
        if (r.queued == kMouse) {
            ASSERT_TRUE(Mouse(0, r.mouse));
        }
        Step();  // the press
        // The count is reset after the press, so only the four steady ticks are measured, not the
        // one that started the action.
        sys.cursorQueries = 0;
        const size_t before = sys.CallCount();
        for (int i = 0; i < 4; ++i) Step();
        EXPECT_EQ(sys.cursorQueries > 0, r.asks);
        EXPECT_EQ(sys.CallCount() > before, r.asks) << "mouse input follows the query";
        if (r.queued != kNothing) {
            ASSERT_TRUE(out->StopAction(Owner(0), false));
        }
        // The first tick after the stop still releases what was held and removes the action. Only
        // the tick after that runs on an empty queue, so the query count is reset between the two.
        Step();
        sys.cursorQueries = 0;
        Step();
        EXPECT_EQ(sys.cursorQueries, 0) << "the queue is empty again";
    }
}
