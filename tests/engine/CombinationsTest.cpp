// Features that meet: modifiers with cycles and pages, pad pages beside the
// shared group, special actions, and forced releases of every kind. Each
// scenario is one a player meets; each ends with nothing left running.
#include <algorithm>

#include "EngineHarness.h"

using namespace harness;

namespace {

constexpr uint32_t kXPlus = trigger::kAxisX | trigger::kPositive;
constexpr uint32_t kZPlus = trigger::kAxisZ | trigger::kPositive;

PageWords ForPad(int32_t pad) { return PageWords{static_cast<uint32_t>(pad), 0, 0, 0, 0, 0, 0}; }

// An inert function: it gives its element an entry for the page.
Act Inert() { return Act(); }

class Combinations : public EngineTest {
protected:
    // A light configuration change, as the configuration operations make it.
    void LightChange() {
        engine.ReleaseAll();
        engine.Rearm();
        held.clear();
    }
    void X(int32_t value, int32_t joyId = 0) { engine.OnXYZRot(joyId, value, 0, 0, 0, 0, 0); }
    void Z(int32_t value, int32_t joyId = 0) { engine.OnXYZRot(joyId, 0, 0, value, 0, 0, 0); }
    // The keys started in the log since the last call, in order.
    // The log since the last call without the stops of owners that had
    // nothing running (a step that only fires a special sends one).
    Log Outputs() {
        Log out;
        for (const auto& line : host.Take())
            if (line != "stop -") out.push_back(line);
        return out;
    }
    std::vector<std::string> Started() {
        std::vector<std::string> out;
        for (const auto& line : host.Take())
            if (line.rfind("keys ", 0) == 0) out.push_back(line.substr(5));
        return out;
    }
    void ExpectNothingRunning() {
        EXPECT_TRUE(host.Playing().empty());
        for (const auto& e : engine.Elements())
            for (int32_t joyId = -1; joyId <= 3; ++joyId)
                if (const auto* list = e->BoundOn(e->GroupState(joyId).page, joyId)) {
                    for (const auto& b : *list)
                        EXPECT_FALSE(b->active && !b->latched && b->outputStep != -1) << e->code;
                }
    }
};

// An on-release function holds its output back while pressed; taken away by
// a light change or by a page switch, it must not tap its key later.
TEST_F(Combinations, OnReleaseHeldAcrossALightChangeTapsNothingAfterwards) {
    build.AddKeys(build.AddPage(L"main"), kXPlus, Act::Keys().Mode(ModeOnRelease), {"A"});
    build.AddKeys(build.AddPage(L"pad1", ForPad(1)), kXPlus, Act::Keys().Mode(ModeOnRelease), {"A"});
    ASSERT_TRUE(Load());
    // Joystick 1 has a page of its own: its pad state is let go on its own.
    for (int32_t joyId : {-1, 0, 1}) {
        SCOPED_TRACE(joyId);
        const int page = joyId == 1 ? 1 : 0;
        X(500, joyId);
        EXPECT_EQ(host.Take(), Log());
        LightChange();
        X(0, joyId);
        Tick(3);
        X(0, joyId);
        EXPECT_EQ(host.Take(), Log());
        EXPECT_FALSE((*engine.Find(kXPlus)->BoundOn(page, joyId))[0]->active);
        // A fresh press and release taps it once.
        X(500, joyId);
        X(0, joyId);
        EXPECT_EQ(host.Take(), Log({"keys A", "stop A"}));
    }
}

TEST_F(Combinations, OnReleaseHeldAcrossAPageSwitchTapsNothingBackOnItsPage) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, kXPlus, Act::Keys().Mode(ModeOnRelease), {"A"});
    build.AddKeys(p1, kXPlus, Act::Keys(), {"B"});
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.Add(p1, Button(2), Inert(), 0, 0);
    ASSERT_TRUE(Load());
    X(500);
    Press(2);  // page 1: the held stick continues there
    X(0);
    Release(2);  // back on page 0, nothing held
    host.Take();
    Tick(3);
    X(0);
    X(0);
    EXPECT_EQ(host.Take(), Log());
    EXPECT_FALSE((*engine.Find(kXPlus)->BoundOn(0))[0]->active);
    ExpectNothingRunning();
}

// A held modifier, its dependent and a light change, for every joystick ID
// of the shared group: afterwards the modifier counts again only when it is
// pressed again, and its own key goes up with its release.
TEST_F(Combinations, ModifierHeldAcrossALightChangeLetsGoForEveryJoystick) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(3));
    build.AddKeys(page, Button(3), Act::Keys(), {"M"});
    ASSERT_TRUE(Load());
    for (int32_t joyId = -1; joyId <= 3; ++joyId) {
        SCOPED_TRACE(joyId);
        Press(1, joyId);
        Press(3, joyId);
        EXPECT_EQ(Started(), std::vector<std::string>({"A", "B"}));
        LightChange();
        EXPECT_TRUE(host.Playing().empty());
        Release(3, joyId);  // the engine let both go already
        Release(1, joyId);
        Press(1, joyId);
        Release(1, joyId);
        EXPECT_EQ(Started(), std::vector<std::string>({"A"}));
        // Button 3 on its own runs its own function, and lets it go.
        Press(3, joyId);
        Release(3, joyId);
        EXPECT_EQ(host.Take(), Log({"keys M", "stop M"}));
        ExpectNothingRunning();
    }
}

// A light change that shortens the press cycle below its position: the next
// press starts again at the first position.
TEST_F(Combinations, ShortenedPressCycleStartsAgainAtTheFirstPosition) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Cycle(SelectFirst), {"A", "B"});
    Function& second = build.AddKeys(page, Button(1), Act::Keys().Cycle(SelectFirst), {"C", "D"});
    ASSERT_TRUE(Load());
    for (int i = 0; i < 3; ++i) {
        Press(1);
        Release(1);
    }
    EXPECT_EQ(Started(), std::vector<std::string>({"A", "B", "C"}));
    engine.ReleaseAll();
    second.SetAction(Act::Keys().word);  // no longer cycling: the cycle has two positions
    engine.Rearm();
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        Press(1);
        Release(1);
        std::vector<std::string> keys = Started();
        got.push_back(keys.empty() ? "-" : keys.front());
    }
    EXPECT_EQ(got, std::vector<std::string>({"A", "B", "A"}));
}

// The usual set-up: the start page is also pad 0's page. Joystick 0 then
// has press state of its own on the same page as the shared group.
TEST_F(Combinations, APadPageThatIsAlsoTheStartPageCountsTimeOnce) {
    Page& page = build.AddPage(L"main", PageWords{0, 0, 0, 0, 500, 0, 0});
    build.AddKeys(page, Button(1), Act::Keys().Hold(SelectFirst), {"", "H"});
    build.AddKeys(page, Button(2), Act::Keys(), {"D"}, 0, 300);
    ASSERT_TRUE(Load());
    Tick();
    Press(1, 0);
    Press(2, 0);
    std::vector<int> holdAt, delayAt;
    for (int tick = 1; tick <= 7; ++tick) {
        Hold(0);
        Tick();
        for (const auto& line : host.Take()) {
            if (line == "keys H") holdAt.push_back(tick);
            if (line == "keys D") delayAt.push_back(tick);
        }
    }
    EXPECT_EQ(holdAt, std::vector<int>({5}));   // 500 ms counted
    EXPECT_EQ(delayAt, std::vector<int>({4}));  // more than 300 ms counted
    Release(1, 0);
    Release(2, 0);
    ExpectNothingRunning();
}

TEST_F(Combinations, APadPageThatIsAlsoTheStartPageKeepsEachJoysticksPress) {
    build.AddKeys(build.AddPage(L"main", ForPad(0)), Button(1), Act::Keys(), {"P"});
    ASSERT_TRUE(Load());
    Press(1, 0);
    Press(1, -1);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"P", "P"}));
    Release(1, -1);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"P"}));  // joystick 0 still holds it
    Release(1, 0);
    ExpectNothingRunning();
}

// Two cycling functions and a conditioned one share button 1: the cycle
// walks one position per press.
TEST_F(Combinations, PressCycleWalksWithAConditionedFunctionOnTheSameButton) {
    const Act conditioned[] = {Act::Keys().Modifier(SelectFirst), Act::Keys().Threshold(SelectFirst)};
    for (const Act& other : conditioned) {
        SCOPED_TRACE(other.word);
        build = ProfileBuilder();
        Page& page = build.AddPage(L"main");
        build.AddKeys(page, Button(1), Act::Keys().Cycle(SelectFirst), {"A"});
        build.AddKeys(page, Button(1), Act::Keys().Cycle(SelectFirst), {"B"});
        build.AddKeys(page, Button(1), other, {"x", "y"}, Links(5));
        ASSERT_TRUE(Load());
        std::string got;
        for (int i = 0; i < 4; ++i) {
            Press(1);
            Release(1);
            for (const auto& k : Started())
                if (k == "A" || k == "B") got += k;
        }
        EXPECT_EQ(got, "ABAB");
        engine.Disarm();
    }
}

// Cycle select 2: parameter 1, then parameter 3; parameter 2 is not in it.
TEST_F(Combinations, CycleOfTheFirstAndThirdParameters) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys().Cycle(SelectSecond), {"A", "Z", "C"});
    ASSERT_TRUE(Load());
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) {
        Press(1);
        Tick();
        Hold();
        Release(1);
        for (const auto& k : Started()) got.push_back(k);
    }
    EXPECT_EQ(got, std::vector<std::string>({"A", "C", "A", "C"}));
}

// A plain and a threshold special press on one axis half: both targets are
// pressed while their steps last and released after.
TEST_F(Combinations, TwoSpecialPressesOnOneAxisEachPressAndReleaseTheirTarget) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 80, 0});
    build.AddKeys(page, kZPlus, Act::Keys().Special(SpecialPress, 1), {""}, Links(0, 0, 5));
    build.AddKeys(page, kZPlus, Act::Keys().Threshold(SelectFirst).Special(SpecialPress, 2), {"", ""},
                  Links(0, 0, 6));
    build.AddKeys(page, Button(5), Act::Keys(), {"E"});
    build.AddKeys(page, Button(6), Act::Keys(), {"F"});
    ASSERT_TRUE(Load());
    Z(900);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"E", "F"}));
    Z(950);
    Tick(2);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"E", "F"}));
    Z(0);
    ExpectNothingRunning();
}

// Page 0: button 1 modified by button 3, button 2 switches to page 1 while
// held. Page 1: button 1 plain. The modifier is let go while button 1 is on
// page 1; back on page 0 it no longer counts.
TEST_F(Combinations, ModifierLetGoWhileItsDependentIsOnAnotherPage) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(3));
    build.AddKeys(p1, Button(1), Act::Keys(), {"Q"});
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.Add(p1, Button(2), Inert(), 0, 0);
    ASSERT_TRUE(Load());
    Press(1);
    Press(3);
    Press(2);
    EXPECT_EQ(Started(), std::vector<std::string>({"A", "B", "Q"}));
    Release(3);
    Release(2);
    EXPECT_EQ(Started(), std::vector<std::string>({"A"}));
    Release(1);
    ExpectNothingRunning();
}

// Joystick 0 (no page of its own) holds button 1; joystick -1, in the same
// group, presses the modifier. Joystick 0's release still ends its press.
TEST_F(Combinations, ModifierFromAnotherJoystickOfTheGroupLeavesThePressToItsOwner) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(3));
    ASSERT_TRUE(Load());
    Press(1, 0);
    Press(3, -1);
    EXPECT_EQ(Started(), std::vector<std::string>({"A", "B"}));
    Release(1, 0);
    EXPECT_TRUE(host.Playing().empty());
    Release(3, -1);
    Press(1, 0);
    EXPECT_EQ(Started(), std::vector<std::string>({"A"}));
    Release(1, 0);
    ExpectNothingRunning();
}

// A modifier button with no function of its own works on the page its
// dependent was switched to.
TEST_F(Combinations, ModifierWorksOnASwitchedToPage) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, Button(1), Act::Keys(), {"A"});
    build.AddKeys(p1, Button(1), Act::Keys().Modifier(SelectFirst), {"C", "D"}, Links(3));
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.Add(p1, Button(2), Inert(), 0, 0);
    ASSERT_TRUE(Load());
    Press(2);
    Press(1);
    Press(3);
    Release(3);
    EXPECT_EQ(Started(), std::vector<std::string>({"C", "D", "C"}));
    Release(1);
    Release(2);
    ExpectNothingRunning();
}

// Page 0: button 1 latches A, button 2 switches to page 1 while held; page
// 1: button 1 plain B. Button 1 is up when the page changes: B never starts.
TEST_F(Combinations, APageSwitchDoesNotPressAnElementThatIsUp) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, Button(1), Act::Keys().Mode(ModeLatch), {"A"});
    build.AddKeys(p1, Button(1), Act::Keys(), {"B"});
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.Add(p1, Button(2), Inert(), 0, 0);
    ASSERT_TRUE(Load());
    Press(1);
    Release(1);  // A latched
    Press(2);
    EXPECT_EQ(Outputs(), Log({"keys A", "stop A"}));  // the page change takes the latch away
    Release(2);
    Tick(3);
    EXPECT_EQ(Outputs(), Log());
    ExpectNothingRunning();
    // Pressed again on page 0, button 1 latches as before.
    Press(1);
    Release(1);
    Press(1);
    Release(1);
    EXPECT_EQ(Outputs(), Log({"keys A", "stop A"}));
}

// Button 1 gives A, or B while button 3 is held, and a special of its own
// presses button 3. That press is not taken as button 1's modifier (it would
// change the step that made it); the player's own press of button 3 is, and
// its release reaches button 1 although it comes from inside button 1's own
// evaluation.
TEST_F(Combinations, AModifierPressedByASpecialReachesItsDependent) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(3));
    build.AddKeys(page, Button(1), Act::Keys().Special(SpecialPress, 1), {""}, Links(0, 0, 3));
    ASSERT_TRUE(Load());
    Press(1);
    EXPECT_EQ(Started(), std::vector<std::string>({"A"}));
    Release(1);
    ExpectNothingRunning();
    Press(1);
    Press(3);
    EXPECT_EQ(Started(), std::vector<std::string>({"A", "B"}));
    Release(1);
    Release(3);
    host.Take();
    Press(1);
    EXPECT_EQ(Started(), std::vector<std::string>({"A"}));
    Release(1);
    ExpectNothingRunning();
    EXPECT_FALSE((*engine.Find(Button(1))->BoundOn(0))[0]->modifier1Held);
}

// Button 1 presses button 2 while held; button 2's delayed function switches
// to page 1, where button 1 has a function too. The switch happens inside
// button 2's tick; the release of button 2 that it causes must arrive.
TEST_F(Combinations, ASpecialPressReleasedFromInsideItsTargetsTickArrives) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, Button(1), Act::Keys().Special(SpecialPress, 1), {""}, Links(0, 0, 2));
    build.AddKeys(p1, Button(1), Act::Keys(), {"Q"});
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1), 150);
    build.Add(p1, Button(2), Inert(), 0, 0);
    ASSERT_TRUE(Load());
    Press(1);
    Tick(2);
    // Button 2's switch moved button 1, whose move released button 2, which
    // switched back: a profile that answers itself, but one that settles.
    EXPECT_EQ(host.pages, std::vector<std::wstring>({L"p0", L"p1", L"p0"}));
    Release(1);
    Tick(3);
    EXPECT_EQ(host.pages.back(), L"p0");
    EXPECT_FALSE(engine.Find(Button(2))->GroupState(0).active);
    ExpectNothingRunning();
}

// Page p0 (pad 3) moves to pad 1 by a light change; the delay of its button
// counts as after a fresh load.
TEST_F(Combinations, MovingAPagesPadByALightChangeKeepsTheTimersPace) {
    Page& p0 = build.AddPage(L"p0", ForPad(3));
    build.AddPage(L"p1");
    build.AddKeys(p0, Button(1), Act::Keys(), {"A"}, 0, 300);
    build.profile->startPage = L"p1";
    ASSERT_TRUE(Load());
    engine.ReleaseAll();
    p0.SetWords(ForPad(1));
    engine.Rearm();
    Tick();
    Press(1, 1);
    int at = 0;
    for (int tick = 1; tick <= 6 && !at; ++tick) {
        Hold(1);
        Tick();
        for (const auto& line : host.Take())
            if (line == "keys A") at = tick;
    }
    EXPECT_EQ(at, 4);
    Release(1, 1);
    ExpectNothingRunning();
}

// Page 0 reads the left stick as axes, page 1 as a pair. X held across the
// switch to page 1 can no longer be released there: it is not pressed there.
TEST_F(Combinations, AnAxisHeldAcrossASwitchToAPairPageIsNotLeftPressed) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1", PageWords{static_cast<uint32_t>(-1), PairWord(1, 90, 0), 0, 0, 0, 0, 0});
    build.AddKeys(p0, kXPlus, Act::Keys(), {"A"});
    build.AddKeys(p1, kXPlus, Act::Keys(), {"B"});
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.Add(p1, Button(2), Inert(), 0, 0);
    ASSERT_TRUE(Load());
    ASSERT_NE(p1.pairMode[0], PairOff);
    X(500);
    Press(2);
    X(0);
    Tick(2);
    EXPECT_TRUE(host.Playing().empty());
    Release(2);
    X(0);
    ExpectNothingRunning();
    EXPECT_FALSE(engine.Find(kXPlus)->GroupState(0).active);
}

}  // namespace

namespace {

// Button 2 switches to page 1 while held; button 1, held too, has functions
// on both pages. Letting go of everything ends button 2's switch, which
// returns button 1 to page 0: that return must not press it there again.
TEST_F(Combinations, LettingGoOfEverythingLeavesNothingPressedOnTheReturnPage) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, Button(1), Act::Keys(), {"a"});
    build.AddKeys(p1, Button(1), Act::Keys(), {"c"});
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.Add(p1, Button(2), Inert(), 0, 0);
    for (bool disarm : {false, true}) {
        SCOPED_TRACE(disarm ? "disarm" : "release all");
        ASSERT_TRUE(Load());
        Press(2);
        Press(1);
        EXPECT_EQ(host.Playing(), std::multiset<std::string>({"c"}));
        if (disarm) engine.Disarm();
        else engine.ReleaseAll();
        EXPECT_TRUE(host.Playing().empty());
        held.clear();
        engine.Disarm();
    }
}

}  // namespace

namespace {

// The output gives up every action when preview turns on or off. A latch
// whose key went that way is over: the next press latches it again.
TEST_F(Combinations, ALatchWhoseOutputWasTakenAwayLatchesAgainOnTheNextPress) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys().Mode(ModeLatch), {"L"});
    ASSERT_TRUE(Load());
    Press(1);
    Release(1);
    EXPECT_EQ(Outputs(), Log({"keys L"}));
    host.playing.clear();  // what the output's change of mode does
    Press(1);
    Release(1);
    EXPECT_EQ(Outputs(), Log({"keys L"}));
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"L"}));
    Press(1);
    Release(1);
    EXPECT_EQ(Outputs(), Log({"stop L"}));
    ExpectNothingRunning();
}

}  // namespace

namespace {

// A latched function pressed again (its release would end the latch) and
// let go by a light change before that release: the next press latches it
// again.
TEST_F(Combinations, ALatchEndedByALightChangeBeforeItsUnlatchingReleaseLatchesAgain) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys().Mode(ModeLatch), {"L"});
    ASSERT_TRUE(Load());
    Press(1);
    Release(1);
    Press(1);
    LightChange();
    EXPECT_EQ(Outputs(), Log({"keys L", "stop L"}));
    Press(1);
    Release(1);
    EXPECT_EQ(Outputs(), Log({"keys L"}));
    Press(1);
    Release(1);
    EXPECT_EQ(Outputs(), Log({"stop L"}));
    ExpectNothingRunning();
}

}  // namespace

namespace {

// Step 0 of button 1 presses button 2, one of its own modifiers, and the
// modifiers choose its step: taken as a modifier, that press would move the
// step off 0, which lets button 2 go, which moves the step back to 0, and so
// on for ever. Held, button 1 settles.
TEST_F(Combinations, ASpecialThatPressesItsOwnModifierSettles) {
    build.AddKeys(build.AddPage(L"main"), Button(1),
                  Act::Keys()
                      .Threshold(SelectFirst)
                      .Modifier(SelectFirst | SelectSecond)
                      .Cycle(SelectFirst | SelectSecond)
                      .Special(SpecialPress, 1),
                  {"N", "K", "X"}, Links(2, 3, 2));
    ASSERT_TRUE(Load());
    Press(1);
    Release(1);
    Press(1);
    host.Take();
    Buttons({{3, 1}});  // button 1 held, button 3 let go (never pressed)
    Hold();
    Tick(3);
    EXPECT_LT(host.Take().size(), 10u);
    Release(1);
    ExpectNothingRunning();
}

}  // namespace

namespace {

// Joysticks 0 and 1 share the group. Button 4, held by joystick 1 as button
// 1's modifier, is itself a dependent of button 2, which joystick 0 presses
// for button 3: that must not wake button 4's own functions and lose the
// modifier, so that a light change lets button 1 know it is gone.
TEST_F(Combinations, AModifierThatIsAlsoADependentStaysAModifier) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(4));
    build.AddKeys(page, Button(4), Act::Keys().Modifier(SelectSecond), {"Z", "", "Y"}, Links(0, 2));
    build.AddKeys(page, Button(3), Act::Keys().Modifier(SelectFirst), {"K", "L"}, Links(2));
    ASSERT_TRUE(Load());
    Press(1, 0);
    Press(3, 1);
    Press(4, 1);
    Press(2, 0);
    EXPECT_EQ(Started(), std::vector<std::string>({"A", "K", "B", "L"}));
    LightChange();
    ExpectNothingRunning();
    Press(1, 0);
    EXPECT_EQ(Started(), std::vector<std::string>({"A"}));
    Release(1, 0);
    ExpectNothingRunning();
}

}  // namespace

namespace {

// Button 1's held step presses button 2, whose on-release function presses
// button 1 back. Letting everything go ends button 1's special, which
// releases button 2: nothing may be output or pressed again on the way.
TEST_F(Combinations, LettingGoOfEverythingStartsNothingThroughSpecials) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 500, 0, 0});
    build.AddKeys(page, Button(2), Act::Keys().Mode(ModeOnRelease).Special(SpecialPress, 1), {"H"},
                  Links(0, 0, 1));
    build.AddKeys(page, Button(1), Act::Keys().Mode(ModeLatch).Hold(SelectFirst).Special(SpecialPress, 2),
                  {"P", "", "R"}, Links(0, 0, 2));
    ASSERT_TRUE(Load());
    Press(1, -1);
    Tick(5);
    EXPECT_TRUE(engine.Find(Button(2))->GroupState(-1).active);
    host.Take();
    engine.ReleaseAll();
    EXPECT_EQ(Started(), std::vector<std::string>());
    ExpectNothingRunning();
    for (uint32_t n : {1u, 2u}) {
        for (const auto& b : *engine.Find(Button(n))->BoundOn(0)) EXPECT_FALSE(b->active) << n;
        EXPECT_FALSE(engine.Find(Button(n))->GroupState(-1).active) << n;
    }
}

}  // namespace

namespace {

// Z, pushed by joystick 0, presses button 2 (A) on its first step; joystick
// -1 of the same group presses Z's modifier, which moves Z off that step:
// the release of button 2 goes to joystick 0's press, so A goes up.
TEST_F(Combinations, ASpecialEndedThroughAnotherJoysticksModifierReleasesItsTarget) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, kZPlus, Act::Keys().Modifier(SelectFirst).Special(SpecialPress, 1), {"", "V"},
                  Links(1, 0, 2));
    build.AddKeys(page, Button(2), Act::Keys(), {"A"});
    ASSERT_TRUE(Load());
    Z(900, 0);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"A"}));
    Press(1, -1);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"V"}));
    Release(1, -1);
    Z(0, 0);
    Tick(2);
    ExpectNothingRunning();
    EXPECT_FALSE(engine.Find(Button(2))->GroupState(0).active);
}

}  // namespace

// On both pages every button's press switches to the other page. Each switch
// presses the held buttons again on the new page, whose own switches move
// the page once more: with six buttons held one event made over a million
// switches and held the engine for seconds. A press set off by the switches
// of one event ends the chain once they are many; the player's own presses
// and releases still arrive, and nothing is left running.
TEST_F(Combinations, PageSwitchesThatAnswerEachOtherSettleWithinOneEvent) {
    constexpr int kButtons = 6;
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    const char* keys[kButtons] = {"A", "B", "C", "D", "E", "F"};
    for (int n = 1; n <= kButtons; ++n) {
        build.AddKeys(p0, Button(n), Act::Keys().Special(SpecialPage, 1), {keys[n - 1]}, Links(0, 0, 0, 1));
        build.AddKeys(p1, Button(n), Act::Keys().Special(SpecialPage, 1), {keys[n - 1]}, Links(0, 0, 0, 0));
    }
    ASSERT_TRUE(Load());
    for (int n = 1; n <= kButtons; ++n) {
        host.pages.clear();
        Press(n);
        EXPECT_LE(host.pages.size(), 256u) << "pressing button " << n;
    }
    for (int n = 1; n <= kButtons; ++n) Release(n);
    Tick(3);
    ExpectNothingRunning();
    // The engine still answers the player: a fresh press switches once more.
    host.pages.clear();
    Press(1);
    EXPECT_FALSE(host.pages.empty());
    Release(1);
    ExpectNothingRunning();
}
