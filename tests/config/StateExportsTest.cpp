// The state queries and the profile check against the library's own engine
// object (the export sources are linked in) on a scripted controller: page
// switches made by input move the page of the joysticks they belong to, the
// axis rule follows the controller's scale, and the check's callback runs
// with every lock released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeInput.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

namespace {
using I = int32_t;
constexpr I W(uint32_t word) { return static_cast<I>(word); }

FakeWorld& World() {
    static FakeWorld world;
    return world;
}

class LibraryEnvironment : public testing::Environment {
    void SetUp() override {
        World().AddController(L"Pad", 0x028E045E);
        ASSERT_TRUE(LibraryAttach(World().System()));
    }
    void TearDown() override {
        LibraryEngine()->End();
        LibraryDetach(true);
    }
};
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new LibraryEnvironment);

OrvMain& Engine() { return *LibraryEngine(); }

const uint32_t kKeys = ORV_ACTION_KIND(ORV_KIND_KEYS);
const uint32_t kPageSwitch = kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) | ORV_ACTION_SPECIAL_STEP(1);

I AddFunction(const wchar_t* page, uint32_t code, uint32_t action, uint32_t links, uint32_t p1) {
    return API_AddFunction(L"P", page, W(code), W(action), W(links), W(p1), 0, 0, 0, 0, 0);
}

std::wstring PageOf(I joyId) {
    wchar_t name[32];
    return API_GetCurrentPage(joyId, name, 32) ? std::wstring(name) : std::wstring(L"<none>");
}

// Button `n` of joystick joyId going down (state 2) or up (state 1).
void Button(I joyId, int n, bool down) {
    uint8_t states[32] = {};
    int32_t presses[32] = {};
    states[n - 1] = down ? 2 : 1;
    presses[n - 1] = down ? 1000 : 0;
    Engine().OnButton(0, joyId, down ? 1u << (n - 1) : 0u, states, presses);
}

class StateExports : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(API_BeginOrv(), 1);
        ASSERT_EQ(API_GetJoystickCount(), 1);
        // Preview and profile switches stay as the test sets them.
        Engine().watch.Stop(1000);
    }
    void TearDown() override { API_EndOrv(); }
};
}  // namespace

TEST_F(StateExports, PageSwitchesMoveThePageOfTheirJoysticksOnly) {
    // Pad 1 has a page of its own; the shared group starts on "main". Button
    // 6 switches to "alt" while held, on both starting pages.
    ASSERT_EQ(API_AddProfile(L"P", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    ASSERT_EQ(API_AddPage(L"P", L"main", -1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(API_AddPage(L"P", L"alt", -1, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(API_AddPage(L"P", L"own", 1, 0, 0, 0, 0, 0, 0), 2);
    ASSERT_GE(AddFunction(L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0), 0);
    ASSERT_GE(AddFunction(L"own", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0), 0);
    ASSERT_GE(AddFunction(L"alt", ORV_BUTTON(1), kKeys, 0, 'A'), 0);
    ASSERT_GE(AddFunction(L"own", ORV_BUTTON(1), kKeys, 0, 'B'), 0);
    ASSERT_EQ(API_CheckProfile(L"P", nullptr), 0);
    ASSERT_EQ(API_SetProfile(L"P"), 1);

    struct Step {
        const char* what;
        I joyId;
        bool down;
        const wchar_t* pages[5];  // joyId -1, 0, 1, 2, 3
    } steps[] = {
        {"armed", -2, false, {L"main", L"main", L"own", L"main", L"main"}},
        // Joystick 0 has no page of its own: it moves the shared group.
        {"joystick 0 holds 6", 0, true, {L"alt", L"alt", L"own", L"alt", L"alt"}},
        {"joystick 0 lets go", 0, false, {L"main", L"main", L"own", L"main", L"main"}},
        {"joystick 1 holds 6", 1, true, {L"main", L"main", L"alt", L"main", L"main"}},
        {"joystick 1 lets go", 1, false, {L"main", L"main", L"own", L"main", L"main"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.joyId >= -1) Button(s.joyId, 6, s.down);
        for (I joyId = -1; joyId <= 3; ++joyId) EXPECT_EQ(PageOf(joyId), s.pages[joyId + 1]) << "joystick " << joyId;
    }
    // A held switch is released by a full reconfiguration: back to the start.
    Button(-1, 6, true);
    EXPECT_EQ(PageOf(-1), L"alt");
    ASSERT_GE(AddFunction(L"main", ORV_BUTTON(2), kKeys, 0, 'C'), 0);
    EXPECT_EQ(PageOf(-1), L"main");
    EXPECT_EQ(PageOf(1), L"own");
}

TEST_F(StateExports, TheAxisRuleFollowsTheControllersScale) {
    ASSERT_EQ(API_AddProfile(L"P", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    ASSERT_EQ(API_AddPage(L"P", L"main", -1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_GE(AddFunction(L"main", ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_POSITIVE), ORV_ACTION_KIND(ORV_KIND_MOUSE), 0,
                          ORV_MOUSE_BLOCK(8, 0, 0, 0)),
              0);
    struct Row {
        const char* what;
        I joyId, scale, multiplier;
        I findings;
    } rows[] = {
        {"no limits yet", -2, 0, 100, 1},
        {"joystick 0 at 100 %", 0, 100, 100, 0},
        {"ID -1 at 50 %", -1, 50, 100, 0},
        {"scale 0", 0, 0, 100, 1},
        {"an ID the mapping leaves out", 7, 100, 100, 1},
        {"the profile's multiplier 0", 0, 100, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.joyId >= -1) {
            ASSERT_EQ(API_SetAssignJoyLimit(0, r.joyId, 1, 99, r.scale, 0, 0), 1);
        }
        ASSERT_EQ(API_UpdateProfile(L"P", L"P", L"main", 0, 0, 0, 100, r.multiplier, 0, 0, L"", L"", L"", L""), 1);
        EXPECT_EQ(API_CheckProfile(L"P", nullptr), r.findings);
    }
}

TEST_F(StateExports, IsPreviewTellsWhatTheWatcherDecided) {
    Engine().preview = false;
    EXPECT_EQ(API_IsPreview(), 0);
    Engine().preview = true;
    EXPECT_EQ(API_IsPreview(), 1);
}

namespace {
// What the check's callback could do from inside.
struct Inside {
    I added = -2;
    ORV_BOOL began = 7;
    std::wstring profile;
    int calls = 0;
} g_inside;

int32_t ORV_CALLBACK EditFromInside(int32_t, const wchar_t*, int32_t, const wchar_t*) {
    if (g_inside.calls++ == 0) {
        // A configuration export takes OrvMain's lock: free again by now.
        g_inside.added = API_AddFunction(L"P", L"main", W(ORV_BUTTON(2)), W(kKeys), 0, 'B', 0, 0, 0, 0, 0);
        g_inside.began = API_BeginOrv();
        wchar_t name[8];
        if (API_GetCurrentProfile(name, 8)) g_inside.profile = name;
    }
    return 0;
}
}  // namespace

TEST_F(StateExports, TheCheckCallbackRunsWithNoEngineLockHeld) {
    ASSERT_EQ(API_AddProfile(L"P", L"nowhere", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    ASSERT_EQ(API_AddPage(L"P", L"main", -1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_GE(AddFunction(L"main", ORV_BUTTON(30), kKeys, 0, 'A'), 0);
    ASSERT_EQ(API_SetProfile(L"P"), 1);
    g_inside = Inside{};
    EXPECT_EQ(API_CheckProfile(L"P", &EditFromInside), 2);
    EXPECT_EQ(g_inside.calls, 2);
    EXPECT_EQ(g_inside.added, 1);
    EXPECT_EQ(g_inside.began, 0);  // as inside a status: it would raise statuses of its own
    EXPECT_EQ(g_inside.profile, L"P");
    // The findings were copies: the edit made inside is checked next time.
    EXPECT_EQ(API_CheckProfile(L"P", nullptr), 2);
    EXPECT_EQ(API_AddFunction(L"P", L"main", W(ORV_BUTTON(2)), W(kKeys), 0, 0, 0, 0, 0, 0, 0), 2);
    EXPECT_EQ(API_CheckProfile(L"P", nullptr), 3);
}
