/*
 * Loads small profiles into the engine and checks which page each joystick's state is on, and
 * which outputs start and stop as pages change. A test adds pages and functions, calls Load, then
 * feeds presses and releases and compares the host's log, its running outputs or its list of
 * pages. Pages are numbered from 0 in the order they are added, and links and expectations use
 * those numbers. Taking the log also empties it, so each comparison covers only what happened
 * since the previous take.
 */
#include "EngineHarness.h"

using namespace harness;

namespace {

class Activation : public EngineTest {
protected:
    // The first word names the joystick that owns the page. The cast is needed because brace
    // initialisation refuses a signed variable for an unsigned word.
    PageWords ForPad(int32_t pad) { return PageWords{static_cast<uint32_t>(pad), 0, 0, 0, 0, 0, 0}; }
};

TEST_F(Activation, StartPageByNameAndPadPagesLaterWins) {
    build.AddPage(L"zero");
    build.AddPage(L"start");
    build.AddPage(L"pad1-a", ForPad(1));
    build.AddPage(L"pad1-b", ForPad(1));
    build.AddPage(L"pad3", ForPad(3));
    // Button 1 gets a function on all five pages, so a missing entry can't be what decides its
    // page.
    for (size_t i = 0; i < 5; ++i) build.AddKeys(build.PageAt(i), Button(1), Act::Keys(), {"A"});
    build.profile->startPage = L"start";
    ASSERT_TRUE(Load());
    EXPECT_EQ(host.pages, std::vector<std::wstring>({L"start"}));
    ElementTrigger* e = engine.Find(Button(1));
    // Joystick 1 is claimed by pages 2 and 3 and gets the later one, 3. Joystick 3 gets page 4,
    // and the others fall back to the start page, 1.
    const struct {
        int32_t joyId, page;
    } rows[] = {{-1, 1}, {0, 1}, {1, 3}, {2, 1}, {3, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.joyId);
        EXPECT_EQ(e->GroupState(r.joyId).page, r.page);
    }
    // Pads without a page of their own share one state; pads with one do not.
    EXPECT_EQ(&e->GroupState(-1), &e->GroupState(2));
    EXPECT_NE(&e->GroupState(1), &e->GroupState(-1));

    engine.Disarm();
    // A start page name that matches no page falls back to page 0.
    build.profile->startPage = L"nothing by that name";
    ASSERT_TRUE(Load());
    EXPECT_EQ(e->GroupState(-1).page, 0);
    EXPECT_EQ(e->GroupState(0).page, 0);
}

TEST_F(Activation, PadsWithOwnPagesPressIndependently) {
    build.AddKeys(build.AddPage(L"shared"), Button(1), Act::Keys(), {"S"});
    build.AddKeys(build.AddPage(L"pad1", ForPad(1)), Button(1), Act::Keys(), {"P"});
    ASSERT_TRUE(Load());
    // Joystick 0 has no page of its own and plays S from the shared page, while joystick 1 plays
    // P. Releasing one must leave the other's key running.
    Press(1, 0);
    Press(1, 1);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"S", "P"}));
    Release(1, 0);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"P"}));
    Release(1, 1);
    EXPECT_TRUE(host.Playing().empty());
}

// Button 1 switches to page 2 while held; button 2 has functions on pages 0
// and 2, button 3 only on 0 and 1, so it stays where it is.
class PageSwitch : public Activation {
protected:
    // The caller chooses the mode of button 1's switching function; the last link is the page it
    // switches to. A failed ASSERT_TRUE returns only from this helper, not from the test that
    // called it.
    void Build(Act special) {
        Page& p0 = build.AddPage(L"p0");
        Page& p1 = build.AddPage(L"p1");
        Page& p2 = build.AddPage(L"p2");
        build.AddKeys(p0, Button(1), special.Special(SpecialPage, 1), {""}, Links(0, 0, 0, 2));
        build.AddKeys(p2, Button(1), Act::Keys(), {"Q"});  // gives button 1 an entry for page 2
        build.AddKeys(p0, Button(2), Act::Keys(), {"a"});
        build.AddKeys(p2, Button(2), Act::Keys(), {"c"});
        build.AddKeys(p0, Button(3), Act::Keys(), {"x"});
        build.AddKeys(p1, Button(3), Act::Keys(), {"y"});
        ASSERT_TRUE(Load());
    }
    // Returns everything logged up to the release, such as "keys a;stop a;". Lines left over from
    // earlier steps would be included, so tests empty the log before calling it.
    std::string Tap(int n) {
        Press(n);
        Release(n);
        std::string out;
        for (const auto& s : host.Take()) out += s + ";";
        return out;
    }
};

TEST_F(PageSwitch, WhileTheSwitchingButtonIsHeld) {
    Build(Act::Keys());
    EXPECT_EQ(Tap(2), "keys a;stop a;");
    Press(1);
    host.Take();
    EXPECT_EQ(host.pages.back(), L"p2");
    EXPECT_EQ(Tap(2), "keys c;stop c;");
    EXPECT_EQ(Tap(3), "keys x;stop x;");  // no entry for page 2: stays on page 0
    Release(1);
    host.Take();
    EXPECT_EQ(host.pages.back(), L"p0");
    EXPECT_EQ(Tap(2), "keys a;stop a;");
}

TEST_F(PageSwitch, LatchedLastsUntilTheNextPressEnds) {
    Build(Act::Keys().Mode(ModeLatch));
    // The first press and release leave page 2 in force. The second press changes nothing yet; its
    // release returns to page 0.
    Press(1);
    Release(1);
    host.Take();
    EXPECT_EQ(Tap(2), "keys c;stop c;");
    Press(1);
    host.Take();
    EXPECT_EQ(Tap(2), "keys c;stop c;");
    Release(1);
    host.Take();
    EXPECT_EQ(Tap(2), "keys a;stop a;");
}

TEST_F(Activation, SwitchPageMovesOnlyElementsWithAnEntryForIt) {
    Page& p0 = build.AddPage(L"p0");
    build.AddPage(L"p1");
    for (int i = 2; i <= 5; ++i) build.AddPage(L"p");
    build.AddKeys(p0, Button(1), Act::Keys(), {"a"});
    build.AddKeys(build.PageAt(1), Button(1), Act::Keys(), {"b"});  // pages 0 and 1 only
    build.AddKeys(p0, Button(2), Act::Keys(), {"c"});
    build.AddKeys(build.PageAt(5), Button(2), Act::Keys(), {"d"});  // pages 0 and 5
    ASSERT_TRUE(Load());
    // Entries reach up to an element's highest page with a function. Button 2, with functions on 0
    // and 5, therefore moves to page 3 although nothing is bound there, while button 1 ends at
    // page 1 and stays on 0.
    engine.SwitchPage(0, 3, nullptr);
    EXPECT_EQ(engine.Find(Button(1))->GroupState(0).page, 0);
    EXPECT_EQ(engine.Find(Button(2))->GroupState(0).page, 3);
    Press(1);
    Press(2);
    EXPECT_EQ(host.Take(), Log({"keys a"}));  // button 2 has nothing on page 3
}

TEST_F(Activation, AnElementHeldAcrossAPageSwitchIsReleasedAndPressedAgain) {
    Page& p0 = build.AddPage(L"p0");
    Page& p1 = build.AddPage(L"p1");
    build.AddKeys(p0, Button(2), Act::Keys(), {"a"});
    build.AddKeys(p1, Button(2), Act::Keys(), {"b"});
    build.AddKeys(p1, Button(2), Act::Keys().Cycle(SelectFirst), {"c", "d"});
    ASSERT_TRUE(Load());
    Press(2);
    Hold();  // an update: the held element's last edge is no press
    EXPECT_EQ(host.Take(), Log({"keys a"}));
    engine.SwitchPage(0, 1, nullptr);
    // The old page's key stops before the new page's keys start. The button is still down, so both
    // functions on page 1 run, the cycling one from its first position.
    EXPECT_EQ(host.Take(), Log({"stop a", "keys b", "keys c"}));
    Hold();
    Release(2);
    EXPECT_EQ(host.Take(), Log({"stop b", "stop c"}));
    EXPECT_TRUE(host.Playing().empty());
}

TEST_F(Activation, ReleaseAllAndDisarmLeaveNothingRunning) {
    // The 300 is the hold time in milliseconds. No tick runs in this test, so button 3's hold step
    // never starts.
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 300, 0, 0});
    build.AddKeys(page, Button(1), Act::Keys(), {"A"});
    build.AddKeys(page, Button(2), Act::Keys().Mode(ModeLatch), {"L"});
    build.AddKeys(page, Button(3), Act::Keys().Hold(SelectFirst), {"", "H"});
    build.AddKeys(page, Button(4), Act::Keys().Modifier(SelectFirst), {"m", "M"}, Links(5));
    build.AddKeys(build.AddPage(L"pad2", ForPad(2)), Button(1), Act::Keys(), {"P"});
    // Both rounds build up the same mix of running states from a fresh load, then end it by
    // ReleaseAll or by Disarm. Only after ReleaseAll can Rearm bring the bindings back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "disarm" : "release all");
        ASSERT_TRUE(Load());
        Press(1);
        Press(2);
        Release(2);  // latched on
        Press(3);    // active, waiting for its hold time
        Press(4);
        Press(5);    // modifier held
        Press(1, 2);
        // L runs although its button is up, M replaces m because button 5 is held, and P comes
        // from joystick 2's own page. H is absent, as its time has not passed.
        EXPECT_EQ(host.Playing(), std::multiset<std::string>({"A", "L", "M", "P"}));
        if (round == 0) engine.ReleaseAll();
        else engine.Disarm();
        EXPECT_TRUE(host.Playing().empty());
        EXPECT_FALSE(engine.IsArmed());
        // Checks the shared state and those of joysticks 0 to 3, since joystick 2 has one of its
        // own here.
        for (const auto& e : engine.Elements())
            for (int32_t joyId = -1; joyId <= 3; ++joyId) EXPECT_FALSE(e->GroupState(joyId).active) << e->code;
        // These buttons were never released by the test, so they are forgotten here; otherwise the
        // next press would still count them as down.
        held.clear();
        if (round == 1) {
            // Disarmed, the engine keeps nothing of the profile, which its
            // owner may destroy next: there is nothing to re-arm.
            engine.Rearm();
            EXPECT_FALSE(engine.IsArmed());
            Press(1);
            EXPECT_TRUE(host.Playing().empty());
            held.clear();
        }
        if (round == 0) {
            // Re-armed, the same bindings work from a clean state.
            engine.Rearm();
            EXPECT_TRUE(engine.IsArmed());
            Press(4);
            // Getting m and not M shows that the earlier hold of modifier button 5 did not
            // survive.
            EXPECT_EQ(host.Take().back(), "keys m");
            Release(4);
            engine.Disarm();
            held.clear();
        }
        host.Take();
    }
}

}  // namespace
