#include "EngineHarness.h"

using namespace harness;

namespace {

class StateMachine : public EngineTest {};

// Ticks every 100 ms; a delay (compared with "more than") of 300 ms ends at
// the fourth tick after the press.
TEST_F(StateMachine, DelayCancelledByAShortPressAndEndedByALongHold) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys(), {"A"}, 0, 300);
    ASSERT_TRUE(Load());
    Tick();  // the first tick counts from the arming, not from 0
    Press(1);
    Tick(2);  // 200 ms
    Release(1);
    Tick(5);
    EXPECT_EQ(host.Take(), Log());

    Press(1);
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        Hold();
        Tick();
        EXPECT_EQ(host.Take(), Log());
    }
    Tick();  // fourth tick: 400 ms counted
    EXPECT_EQ(host.Take(), Log({"keys A"}));
    Tick();
    Release(1);
    EXPECT_EQ(host.Take(), Log({"stop A"}));
}

TEST_F(StateMachine, FirstTickAfterArmingCountsFromTheArming) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys(), {"A"}, 0, 300);
    FakeNow() = 5000000;  // a large counter: counted from 0 it would end the delay at once
    ASSERT_TRUE(Load());
    Press(1);
    Tick();
    EXPECT_EQ(host.Take(), Log());
}

// holdTime1 500: step 1 (parameter 2) once at least 500 ms are counted.
TEST_F(StateMachine, HoldConditionAndAPlainFunctionOnTheSameButton) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 500, 0, 0});
    build.AddKeys(page, Button(2), Act::Keys().Hold(SelectFirst), {"A", "B"});
    build.AddKeys(page, Button(2), Act::Keys(), {"P"});
    ASSERT_TRUE(Load());
    Press(2);
    EXPECT_EQ(host.Take(), Log({"keys P"}));  // the plain one starts at once
    for (int tick = 1; tick <= 4; ++tick) {
        SCOPED_TRACE(tick);
        Hold();
        Tick();
        EXPECT_EQ(host.Take(), Log());
    }
    Tick();  // 500 ms counted
    EXPECT_EQ(host.Take(), Log({"keys B"}));
    Tick(3);
    EXPECT_EQ(host.Take(), Log());
    Release(2);
    EXPECT_EQ(host.Take(), Log({"stop B", "stop P"}));
    EXPECT_TRUE(host.Playing().empty());
}

TEST_F(StateMachine, HoldReleasedEarlyOutputsNothingAndStaysActive) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 500, 0, 0});
    build.AddKeys(page, Button(2), Act::Keys().Hold(SelectFirst), {"A", "B"});
    ASSERT_TRUE(Load());
    Press(2);
    Tick(3);
    Release(2);
    Tick(4);  // less than the hold time since the release
    EXPECT_EQ(host.Take(), Log());
    const auto& b = *(*engine.Find(Button(2))->BoundOn(0))[0];
    EXPECT_TRUE(b.active);
    EXPECT_EQ(b.outputStep, -1);
}

// Two cycling functions of two parameters each share the press cycle.
TEST_F(StateMachine, PressCycleWalksBothFunctions) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(4), Act::Keys().Cycle(SelectFirst), {"A", "B"});
    build.AddKeys(page, Button(4), Act::Keys().Cycle(SelectFirst), {"C", "D"});
    ASSERT_TRUE(Load());
    const char* want[] = {"A", "B", "C", "D", "A", "B"};
    for (int press = 0; press < 6; ++press) {
        SCOPED_TRACE(press + 1);
        Press(4);
        Tick();
        Hold();
        Release(4);
        EXPECT_EQ(host.Take(), Log({std::string("keys ") + want[press], std::string("stop ") + want[press]}));
    }
}

TEST_F(StateMachine, ModifierButtonSwitchesToTheSecondParameter) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(7));
    build.AddKeys(page, Button(7), Act::Keys(), {"M"});  // button 7's own function
    ASSERT_TRUE(Load());
    Press(1);
    EXPECT_EQ(host.Take(), Log({"keys A"}));
    Press(7);
    EXPECT_EQ(host.Take(), Log({"keys B"}));
    Hold();
    Tick(2);
    Release(7);
    EXPECT_EQ(host.Take(), Log({"keys A"}));
    Release(1);
    EXPECT_EQ(host.Take(), Log({"stop A"}));
    // With nothing depending on it, button 7 runs its own function.
    Press(7);
    EXPECT_EQ(host.Take(), Log({"keys M"}));
    Release(7);
    EXPECT_EQ(host.Take(), Log({"stop M"}));
}

TEST_F(StateMachine, ModifierHeldIsRemovedFromThePadButNotItsOwnFunctions) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(7));
    ASSERT_TRUE(Load());
    Press(1);
    Press(7);
    const PadState& s = engine.Find(Button(7))->GroupState(0);
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.heldAsModifier);
    Release(7);
    EXPECT_FALSE(engine.Find(Button(7))->GroupState(0).active);
}

TEST_F(StateMachine, ThresholdChoosesTheParameter) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 80, 0});
    build.AddKeys(page, trigger::kAxisZ | trigger::kPositive, Act::Keys().Threshold(SelectFirst), {"A", "B"});
    ASSERT_TRUE(Load());
    const struct {
        int32_t z;
        Log want;
    } rows[] = {
        {300, {"keys A"}}, {799, {"keys A"}}, {800, {"keys B"}}, {1000, {"keys B"}},
        {500, {"keys A"}}, {0, {"stop A"}},   {900, {"keys B"}}, {0, {"stop B"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.z);
        engine.OnXYZRot(0, 0, 0, r.z, 0, 0, 0);
        EXPECT_EQ(host.Take(), r.want);
    }
}

TEST_F(StateMachine, OnReleaseStartsAndStopsOnTheRelease) {
    build.AddKeys(build.AddPage(L"main"), Button(5), Act::Keys().Mode(ModeOnRelease).StepSound(), {"R"});
    ASSERT_TRUE(Load());
    Press(5);
    Tick(3);
    EXPECT_EQ(host.Take(), Log());
    EXPECT_EQ(host.sounds, std::vector<int>({3}));  // the step sound plays on the press
    Release(5);
    EXPECT_EQ(host.Take(), Log({"keys R", "stop R"}));
    EXPECT_EQ(host.sounds, std::vector<int>({3, 3}));  // and once more as it is sent
    EXPECT_FALSE((*engine.Find(Button(5))->BoundOn(0))[0]->active);
}

TEST_F(StateMachine, LatchKeepsTheOutputUntilTheNextPressEnds) {
    build.AddKeys(build.AddPage(L"main"), Button(5), Act::Keys().Mode(ModeLatch), {"L"});
    ASSERT_TRUE(Load());
    Press(5);
    Release(5);
    Tick(3);
    // Still running; the release value refreshes it once.
    EXPECT_EQ(host.Take(), Log({"keys L", "keys L"}));
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"L"}));
    Press(5);
    Tick(2);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"L"}));
    Release(5);
    EXPECT_EQ(host.Take().back(), "stop L");
    EXPECT_TRUE(host.Playing().empty());
}

TEST_F(StateMachine, OutputModesReachTheOutput) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 20 | (70u << 16)});
    const struct {
        uint32_t mode;
        bool repeat, toggle, tap;
        int32_t duty;
        bool delayedStop;
    } rows[] = {
        {ModePlain, false, false, false, -1, false},     {ModeRepeat, true, false, false, -1, false},
        {ModeToggle, false, true, false, -1, false},     {ModeDelayedStop, false, false, false, -1, true},
        {ModeLatchToggle, false, true, false, -1, false}, {ModeTap, false, false, true, -1, false},
        {ModeDuty, false, false, false, 650, false},
    };
    Function& f = build.AddKeys(page, trigger::kAxisZ | trigger::kNegative, Act::Keys(), {"K"});
    ASSERT_TRUE(Load());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        f.SetAction(Act::Keys().Mode(r.mode).word);
        engine.OnXYZRot(0, 0, 0, -650, 0, 0, 0);
        EXPECT_EQ(host.Take(), Log({"keys K"}));
        EXPECT_EQ(host.lastKeys.repeat, r.repeat);
        EXPECT_EQ(host.lastKeys.toggle, r.toggle);
        EXPECT_EQ(host.lastKeys.tap, r.tap);
        EXPECT_EQ(host.lastKeys.duty, r.duty);
        EXPECT_EQ(host.lastKeys.delayMs, 20u);
        EXPECT_EQ(host.lastKeys.periodMs, 70u);
        engine.OnXYZRot(0, 0, 0, 0, 0, 0, 0);
        if (r.mode == ModeLatchToggle) {  // the latch holds it past the first release
            EXPECT_EQ(host.Take(), Log());
            engine.OnXYZRot(0, 0, 0, -650, 0, 0, 0);
            engine.OnXYZRot(0, 0, 0, 0, 0, 0, 0);
        }
        EXPECT_EQ(host.Take(), Log({r.delayedStop ? "stop delayed K" : "stop K"}));
    }
}

TEST_F(StateMachine, MouseSpeedFollowsTheAccelerationCurve) {
    Page& page = build.AddPage(L"main");
    // Block: moveX 2, moveY -1, wheelV 1, left button.
    const uint32_t block = 2u | ((64u - 1u) << 6) | (1u << 18) | (1u << 24);
    Function& f = build.AddMouse(page, trigger::kAxisZ | trigger::kPositive, Act::Mouse(), {block, 0, 0});
    ASSERT_TRUE(Load());
    const struct {
        uint32_t acceleration;
        int32_t value, speed;
    } rows[] = {{1, 500, 500}, {2, 500, 750}, {4, 500, 1250}, {3, 1000, 3000}, {2, 30, 30}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.acceleration << " " << r.value);
        f.SetAction(Act::Mouse().Acceleration(r.acceleration).word);
        host.mouse.clear();
        engine.OnXYZRot(0, 0, 0, r.value, 0, 0, 0);
        ASSERT_EQ(host.mouse.size(), 1u);
        const auto& m = host.mouse[0];
        EXPECT_EQ(m.speedX, 2 * r.speed);
        EXPECT_EQ(m.speedY, -r.speed);
        EXPECT_EQ(m.vWheel, r.speed);
        EXPECT_EQ(m.hWheel, 0);
        EXPECT_TRUE(m.buttons[0]);
        EXPECT_FALSE(m.buttons[2]);
        EXPECT_EQ(m.absX, -1);
        engine.OnXYZRot(0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(host.Take(), Log({"mouse", "stop mouse"}));
    }
}

TEST_F(StateMachine, MouseConfineAndCentreOnlyWithMovement) {
    Page& page = build.AddPage(L"main");
    const uint32_t confineCentre = (1u << 29) | (1u << 30);
    const struct {
        uint32_t block;
        bool confine, centre;
        int32_t speedX;
    } rows[] = {
        {3u | confineCentre, true, true, 600},   // centred: the value itself, signed by moveX
        {3u | (1u << 29), true, false, 1800},
        {(1u << 24) | confineCentre, false, false, 0},  // no movement: neither
    };
    Function& f = build.AddMouse(page, trigger::kAxisZ | trigger::kPositive, Act::Mouse(), {0, 0, 0});
    ASSERT_TRUE(Load());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.block);
        const uint32_t blocks[3] = {r.block, 0, 0};
        f.StoreMouseBlocks(blocks, 0);
        host.mouse.clear();
        engine.OnXYZRot(0, 0, 0, 600, 0, 0, 0);
        ASSERT_EQ(host.mouse.size(), 1u);
        EXPECT_EQ(host.mouse[0].confine, r.confine);
        EXPECT_EQ(host.mouse[0].centre, r.centre);
        EXPECT_EQ(host.mouse[0].speedX, r.speedX);
        engine.OnXYZRot(0, 0, 0, 0, 0, 0, 0);
    }
}

TEST_F(StateMachine, SpecialPressOnItsOwnButtonOutputsItsKeys) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(3), Act::Keys().Special(SpecialPress, 1), {"S"}, Links(0, 0, 3));
    build.AddKeys(page, Button(3), Act::Keys(), {"T"});
    ASSERT_TRUE(Load());
    Press(3);
    EXPECT_EQ(host.Take(), Log({"keys S", "keys T"}));
    Release(3);
    EXPECT_EQ(host.Take(), Log({"stop S", "stop T"}));
}

TEST_F(StateMachine, SpecialPressPressesAndReleasesTheTarget) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(3), Act::Keys().Special(SpecialPress, 1).SpecialSound(), {"S"}, Links(0, 0, 9));
    build.AddKeys(page, Button(9), Act::Keys(), {"N"});
    ASSERT_TRUE(Load());
    Press(3);
    EXPECT_EQ(host.Take(), Log({"keys N", "stop -"}));  // the step itself produces no keys
    Hold();
    Tick(2);
    EXPECT_EQ(host.Take(), Log());
    Release(3);
    EXPECT_EQ(host.Take(), Log({"stop N", "stop -"}));
    EXPECT_EQ(host.sounds, std::vector<int>({5, 5}));
    EXPECT_TRUE(host.Playing().empty());
}

TEST_F(StateMachine, SpecialLaunchAsksForTheProgram) {
    Page& page = build.AddPage(L"main");
    Function& f = build.AddKeys(page, Button(6), Act::Keys().Special(SpecialLaunch, 1), {"X"});
    f.launchCode = 0x1234;
    ASSERT_TRUE(Load());
    Press(6);
    Release(6);
    EXPECT_EQ(host.launches, std::vector<uint32_t>({0x1234}));
    EXPECT_EQ(host.Take(), Log({"stop -", "stop -"}));
    // A launch that reports failure lets the step output its keys.
    host.launchResult = false;
    Press(6);
    Release(6);
    EXPECT_EQ(host.Take(), Log({"keys X", "stop X"}));
}

}  // namespace
