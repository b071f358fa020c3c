// Features meeting each other, driven as a player meets them: the shipped
// OrvaneRun.dll, virtual controllers, and the target window recording every
// key it receives. Page switches, light configuration changes, modifiers,
// press cycles, hold and delay times and several joysticks in one profile
// must leave no key down, press no key nobody asked for, and keep their
// timing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VJoyDriver.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/WaitFor.h"

namespace {
constexpr const wchar_t* kProfile = L"combo";
// Generous for a key that is due: it normally arrives within a poll and an
// output tick.
constexpr DWORD kArrive = 4000;
// How long a key that must not come is watched for.
constexpr DWORD kQuiet = 1000;

const int32_t kPlain = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));

int32_t Keys(uint8_t vk) { return static_cast<int32_t>(ORV_KEYS(vk, 0, 0, 0)); }
int32_t Button(int n) { return static_cast<int32_t>(ORV_BUTTON(n)); }
const int32_t kXPositive = static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE));
// A keys function whose first step switches the page while it lasts.
int32_t PageWhileHeld() {
    return static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) |
                                ORV_ACTION_SPECIAL_STEP(1));
}
int32_t ToPage(int page) { return static_cast<int32_t>(ORV_LINK_WORD(0, 0, 0, page)); }
int32_t Modified(int32_t action) { return action | static_cast<int32_t>(ORV_ACTION_MODIFIER1); }
int32_t ModifierLink(int button) { return static_cast<int32_t>(ORV_LINK_WORD(button, 0, 0, 0)); }

// One key line of the target's record; auto-repeats are left out.
struct KeyEvent {
    bool down;
    long vk;
    long long qpc;
};

std::string Name(long vk) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk));
    char text[16];
    snprintf(text, sizeof text, "vk %02lX", vk);
    return text;
}

class HostCombinations : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        // Both controllers exist from the start: the engine enumerates once.
        ASSERT_TRUE(driver.SetDeviceCount(2));
        ASSERT_TRUE(driver.Centre(0));
        ASSERT_TRUE(driver.Centre(1));
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        UpdateFunction = HostProc<decltype(UpdateFunction)>(host->dll, "API_UpdateFunction");
        UpdatePage = HostProc<decltype(UpdatePage)>(host->dll, "API_UpdatePage");
        ASSERT_TRUE(UpdateFunction && UpdatePage);
        ASSERT_TRUE(target.Start());
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_EQ(host->API_GetJoystickCount(), 2);
    }
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        if (driver.IsOpen()) {
            driver.Centre(0);
            driver.Centre(1);
        }
        target.Close(HasFailure());
    }

    // Joystick ID of a controller, with limits so that its sticks read.
    void Assign(int device, int32_t joyId) {
        ASSERT_TRUE(host->API_SetAssignJoyLimit(device, joyId, 1, 99, 100, 0, 0));
    }
    void Profile(const wchar_t* startPage) {
        ASSERT_GE(host->API_AddProfile(kProfile, startPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    }
    void AddPage(const wchar_t* page, int32_t padIndex, uint32_t pair0 = 0, uint32_t hold = 0,
                 uint32_t threshold = 0) {
        ASSERT_GE(host->API_AddPage(kProfile, page, padIndex, static_cast<int32_t>(pair0), 0, 0,
                                    static_cast<int32_t>(hold), static_cast<int32_t>(threshold), 0),
                  0);
    }
    void Add(const wchar_t* page, int32_t code, int32_t action, int32_t links, int32_t p1, int32_t p2 = 0,
             int32_t p3 = 0, uint32_t delayMs = 0) {
        ASSERT_GE(host->API_AddFunction(kProfile, page, code, action, links, p1, p2, p3, ORV_NO_POSITION, 0,
                                        static_cast<int32_t>(ORV_FUNCTION_TIMING_WORD(delayMs))),
                  0);
    }
    void Start() { ASSERT_TRUE(host->API_SetProfile(kProfile)); }
    // Button 2 switches from page `from` to page index `to` (named `toName`)
    // while held. It also needs an entry on the page it switches to, where it
    // does nothing: the switching button itself stays on its page.
    void AddPageSwitch(const wchar_t* from, const wchar_t* toName, int to) {
        Add(from, Button(2), PageWhileHeld(), ToPage(to), 0);
        Add(toName, Button(2), kPlain, 0, 0);
    }

    // A player's press lasts several 15 ms polls: the next change of the same
    // input must not fall into the poll that saw this one. Only used where
    // the change shows nothing at the target to wait for.
    static void Pace() { Sleep(120); }
    void Press(int device, int button) { ASSERT_TRUE(driver.SetButton(device, button, true)); }
    void Release(int device, int button) { ASSERT_TRUE(driver.SetButton(device, button, false)); }

    std::vector<KeyEvent> KeyEvents(size_t from = 0) {
        std::vector<KeyEvent> keys;
        std::vector<RecordLine> lines = target.Lines();
        for (size_t i = from; i < lines.size(); ++i) {
            const RecordLine& l = lines[i];
            const bool down = l.word == "keydown";
            if (!down && l.word != "keyup") continue;
            if (down && l.Number("repeat") == 1) continue;
            keys.push_back({down, l.Number("vk", 16), std::stoll(l.Value("qpc", "0"))});
        }
        return keys;
    }
    int Count(bool down, long vk, size_t from = 0) {
        int n = 0;
        for (const KeyEvent& k : KeyEvents(from))
            if (k.down == down && k.vk == vk) ++n;
        return n;
    }
    bool Arrives(bool down, long vk, size_t from, DWORD timeoutMs = kArrive) {
        return WaitFor([&] { return Count(down, vk, from) > 0; }, timeoutMs);
    }
    // A bounded watch: true when the key line shows up within the time.
    bool ShowsUp(bool down, long vk, size_t from, DWORD timeoutMs = kQuiet) {
        return Arrives(down, vk, from, timeoutMs);
    }
    // The key downs after `from`, in order.
    std::vector<long> Downs(size_t from) {
        std::vector<long> downs;
        for (const KeyEvent& k : KeyEvents(from))
            if (k.down) downs.push_back(k.vk);
        return downs;
    }
    // Per key: downs minus ups, over the whole record.
    std::map<long, int> Held() {
        std::map<long, int> held;
        for (const KeyEvent& k : KeyEvents()) held[k.vk] += k.down ? 1 : -1;
        return held;
    }
    bool NothingHeld() {
        for (const auto& kv : Held())
            if (kv.second != 0) return false;
        return true;
    }
    // Waits until every key is up again, then checks the whole record: each
    // key alternates down, up, down, up..., starting with a down.
    void ExpectAllReleased() {
        EXPECT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive));
        std::map<long, int> held;
        for (const KeyEvent& k : KeyEvents()) {
            int& h = held[k.vk];
            if (k.down) {
                EXPECT_EQ(h, 0) << Name(k.vk) << " pressed twice without a release";
                h = 1;
            } else {
                EXPECT_EQ(h, 1) << Name(k.vk) << " released while up";
                h = 0;
            }
        }
        for (const auto& kv : held) EXPECT_EQ(kv.second, 0) << Name(kv.first) << " left down";
    }
    static double Ms(long long ticks) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(ticks) * 1000.0 / static_cast<double>(f.QuadPart);
    }
    // The target's performance-counter stamp of the first such key line.
    long long Stamp(bool down, long vk, size_t from) {
        for (const KeyEvent& k : KeyEvents(from))
            if (k.down == down && k.vk == vk) return k.qpc;
        return 0;
    }

    VJoyDriver driver;
    TargetSession target;
    std::unique_ptr<OrvaneHost> host;
    decltype(&::API_UpdateFunction) UpdateFunction = nullptr;
    decltype(&::API_UpdatePage) UpdatePage = nullptr;
};

std::string Sequence(const std::vector<long>& vks) {
    std::string s;
    for (long vk : vks) s += (s.empty() ? "" : " ") + Name(vk);
    return s;
}
}  // namespace

// Page 0: button 1 latches A, button 2 switches to page 1 while held, button
// 3 types C. Page 1: button 1 plays B, button 3 types D. Button 1 is up the
// whole time page 1 is in force, so B must never play; once button 2 is let
// go the player is back on page 0 with nothing pressed anew.
TEST_F(HostCombinations, APageSwitchPressesNoButtonThatIsUp) {
    Assign(0, -1);
    Profile(L"p0");
    AddPage(L"p0", -1);
    AddPage(L"p1", -1);
    Add(L"p0", Button(1), static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_LATCH)), 0,
        Keys('A'));
    AddPageSwitch(L"p0", L"p1", 1);
    Add(L"p0", Button(3), kPlain, 0, Keys('C'));
    Add(L"p1", Button(1), kPlain, 0, Keys('B'));
    Add(L"p1", Button(3), kPlain, 0, Keys('D'));
    Start();

    Press(0, 1);
    ASSERT_TRUE(Arrives(true, 'A', 0));
    Release(0, 1);
    EXPECT_FALSE(ShowsUp(false, 'A', 0, 300)) << "the latch keeps A down";
    Press(0, 2);
    Pace();
    Release(0, 2);
    Pace();
    // C, not D: the engine is back on page 0 and has handled everything
    // before this press.
    size_t back = target.LineCount();
    Press(0, 3);
    ASSERT_TRUE(WaitFor([&] { return Count(true, 'C', back) + Count(true, 'D', back) > 0; }, kArrive));
    EXPECT_EQ(Count(true, 'D', back), 0) << "still on page 1";
    Release(0, 3);
    EXPECT_TRUE(Arrives(false, 'C', back));
    EXPECT_EQ(Count(true, 'B', 0), 0) << "B played although button 1 was up on page 1";
    // Whatever the switch left of the latch ends with one more press and
    // release of button 1.
    if (Held()['A'] > 0) {
        const size_t from = target.LineCount();
        Press(0, 1);
        Pace();
        Release(0, 1);
        EXPECT_TRUE(Arrives(false, 'A', from)) << "A stays down after unlatching";
    }
    ExpectAllReleased();
    EXPECT_EQ(Count(true, 'B', 0), 0);
    EXPECT_EQ(Count(true, 'D', 0), 0);
}

// Page 0: X to the right types A on release; button 2 switches to page 1
// while held, where X to the right plays B. The stick is pushed on page 0,
// carried over to page 1 and let go there: the press belongs to page 1 now,
// and back on page 0 nothing may tap A, whatever the stick does next. The
// controller is unassigned or has joystick ID 0 (both in the shared group).
class HostOnReleaseAcrossPageSwitch : public HostCombinations, public testing::WithParamInterface<int32_t> {};

TEST_P(HostOnReleaseAcrossPageSwitch, NeverTapsAfterwards) {
    Assign(0, GetParam());
    Profile(L"p0");
    AddPage(L"p0", -1);
    AddPage(L"p1", -1);
    Add(L"p0", kXPositive, static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_ON_RELEASE)),
        0, Keys('A'));
    AddPageSwitch(L"p0", L"p1", 1);
    Add(L"p0", Button(3), kPlain, 0, Keys('C'));
    Add(L"p1", kXPositive, kPlain, 0, Keys('B'));
    Add(L"p1", Button(3), kPlain, 0, Keys('D'));
    Start();

    ASSERT_TRUE(driver.SetAxis(0, 0, 1000));
    Pace();
    Press(0, 2);
    // The held stick goes on as a fresh press on page 1.
    EXPECT_TRUE(Arrives(true, 'B', 0));
    ASSERT_TRUE(driver.SetAxis(0, 0, 0));
    EXPECT_TRUE(Arrives(false, 'B', 0));
    Release(0, 2);
    Pace();
    size_t back = target.LineCount();
    Press(0, 3);
    ASSERT_TRUE(WaitFor([&] { return Count(true, 'C', back) + Count(true, 'D', back) > 0; }, kArrive));
    EXPECT_EQ(Count(true, 'D', back), 0) << "still on page 1";
    Release(0, 3);
    EXPECT_TRUE(Arrives(false, 'C', back));
    // Later events of the stick that press nothing on page 0.
    ASSERT_TRUE(driver.SetAxis(0, 1, 600));
    Pace();
    ASSERT_TRUE(driver.SetAxis(0, 1, 0));
    ASSERT_TRUE(driver.SetAxis(0, 0, -600));
    Pace();
    ASSERT_TRUE(driver.SetAxis(0, 0, 0));
    EXPECT_FALSE(ShowsUp(true, 'A', 0)) << "A tapped although X was let go on page 1";
    ExpectAllReleased();
}

std::string IdName(const testing::TestParamInfo<int32_t>& info) {
    return info.param < 0 ? std::string("Unassigned") : "Id" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(JoystickIds, HostOnReleaseAcrossPageSwitch, testing::Values(-1, 0), IdName);

// Button 1 types A, or B while modifier button 3 is held; button 3 alone
// types C. With the modifier held the host saves button 1's function
// unchanged (a light change): afterwards the modifier is let go for real,
// whatever joystick ID the controller has.
class HostModifierAcrossLightChange : public HostCombinations, public testing::WithParamInterface<int32_t> {};

TEST_P(HostModifierAcrossLightChange, LetsTheModifierGo) {
    Assign(0, GetParam());
    Profile(L"main");
    AddPage(L"main", -1);
    const int32_t modified = Modified(kPlain);
    Add(L"main", Button(1), modified, ModifierLink(3), Keys('A'), Keys('B'));
    Add(L"main", Button(3), kPlain, 0, Keys('C'));
    Start();

    Press(0, 1);
    ASSERT_TRUE(Arrives(true, 'A', 0));
    Press(0, 3);
    ASSERT_TRUE(Arrives(true, 'B', 0));
    ASSERT_TRUE(UpdateFunction(kProfile, L"main", Button(1), 0, modified, ModifierLink(3), Keys('A'), Keys('B'), 0,
                               ORV_NO_POSITION, 0, 0));
    EXPECT_TRUE(Arrives(false, 'B', 0)) << "the light change releases active functions";
    Release(0, 3);
    Release(0, 1);
    Pace();

    size_t from = target.LineCount();
    Press(0, 1);
    ASSERT_TRUE(WaitFor([&] { return Count(true, 'A', from) + Count(true, 'B', from) > 0; }, kArrive));
    EXPECT_EQ(Count(true, 'B', from), 0) << "button 1 acts as if the modifier were held";
    Release(0, 1);
    EXPECT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive));

    from = target.LineCount();
    Press(0, 3);
    EXPECT_TRUE(Arrives(true, 'C', from));
    Release(0, 3);
    EXPECT_TRUE(Arrives(false, 'C', from)) << "the modifier's own key stays down";
    ExpectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(JoystickIds, HostModifierAcrossLightChange, testing::Values(-1, 0, 2),
                         IdName);

// The first page has pad index 0, so joystick 0 has press states of its own
// on the very page the shared group starts on. Button 1: P at once and H
// after 1000 ms of holding; button 2: Q at once and D after a 1000 ms delay.
// The engine counts time in 100 ms ticks, including the tick in which the
// press fell, so either output comes about 900 to 1100 ms after its
// companion; counted twice it would come after about 500.
TEST_F(HostCombinations, HoldAndDelayTimesOnAPadPageThatIsAlsoTheStartPageRunAtNormalSpeed) {
    Assign(0, 0);
    Assign(1, -1);
    Profile(L"main");
    AddPage(L"main", 0, 0, ORV_HOLD_WORD(1000, 0));
    Add(L"main", Button(1), kPlain, 0, Keys('P'));
    Add(L"main", Button(1), kPlain | static_cast<int32_t>(ORV_ACTION_HOLD1), 0, 0, Keys('H'));
    Add(L"main", Button(2), kPlain, 0, Keys('Q'));
    Add(L"main", Button(2), kPlain, 0, Keys('D'), 0, 0, 1000);
    Start();

    struct Row {
        int button;
        long now, later;
    };
    const Row rows[] = {{1, 'P', 'H'}, {2, 'Q', 'D'}};
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.later));
        const size_t from = target.LineCount();
        Press(0, r.button);
        ASSERT_TRUE(Arrives(true, r.now, from));
        ASSERT_TRUE(Arrives(true, r.later, from, 5000));
        // Both stamps come from the target's one clock, so the poll and the
        // output worker's latency cancel out.
        const double ms = Ms(Stamp(true, r.later, from) - Stamp(true, r.now, from));
        // Tick jitter under load can shorten the first tick interval; twice
        // the counting would land near 500 ms.
        EXPECT_GE(ms, 750.0) << "the timer ran fast";
        EXPECT_LE(ms, 2000.0) << "the timer ran slow";
        Release(0, r.button);
        EXPECT_TRUE(Arrives(false, r.later, from));
        EXPECT_TRUE(Arrives(false, r.now, from));
    }
    ExpectAllReleased();
}

// Same page set-up; button 3 plays K. Joystick 0 holds it; the unassigned
// joystick (ID -1, the shared group on the same page) presses and lets go
// of its own button 3 meanwhile. K must stay down for joystick 0 until it
// lets go itself.
TEST_F(HostCombinations, AnotherJoysticksReleaseOnTheSamePageLeavesAHeldOutputAlone) {
    Assign(0, 0);
    Assign(1, -1);
    Profile(L"main");
    AddPage(L"main", 0);
    Add(L"main", Button(3), kPlain, 0, Keys('K'));
    Start();

    Press(0, 3);
    ASSERT_TRUE(Arrives(true, 'K', 0));
    Press(1, 3);
    Pace();
    Release(1, 3);
    EXPECT_FALSE(ShowsUp(false, 'K', 0)) << "joystick -1's release stopped joystick 0's K";
    Release(0, 3);
    EXPECT_TRUE(Arrives(false, 'K', 0));
    ExpectAllReleased();
}

// Button 1 types A, or B while modifier button 3 is held. Controller 0 (ID
// -1) holds button 1; controller 1, also in the shared group, presses and
// holds the modifier, and controller 0 lets go at once. Its release must let
// its key up while the modifier is still held, and nothing may come back
// when the modifier is let go. The engine's 100 ms tick can paper over a
// stolen press, so the quick release is tried a few times.
class HostSharedGroupModifier : public HostCombinations, public testing::WithParamInterface<int32_t> {};

TEST_P(HostSharedGroupModifier, DoesNotStealTheFirstJoysticksPress) {
    Assign(0, -1);
    Assign(1, GetParam());
    Profile(L"main");
    AddPage(L"main", -1);
    Add(L"main", Button(1), Modified(kPlain), ModifierLink(3), Keys('A'), Keys('B'));
    Start();

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        size_t from = target.LineCount();
        Press(0, 1);
        ASSERT_TRUE(Arrives(true, 'A', from));
        Press(1, 3);
        // Whether the modifier counts for the other controller's press is
        // open; when it does, B shows the moment it was taken.
        WaitFor([&] { return Count(true, 'B', from) > 0; }, 300);
        Release(0, 1);
        ASSERT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive)) << "controller 0's release was ignored";
        from = target.LineCount();
        Release(1, 3);
        EXPECT_FALSE(WaitFor([&] { return !Downs(from).empty(); }, 500))
            << "a key came with nothing pressed: " << Sequence(Downs(from));
        ASSERT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive));
        Pace();
    }
    ExpectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(SecondJoystick, HostSharedGroupModifier, testing::Values(-1, 0),
                         IdName);

// Press cycles, one button each, four presses: the keys in order.
TEST_F(HostCombinations, PressCyclesWalkOnePositionPerPress) {
    Assign(0, -1);
    Profile(L"main");
    AddPage(L"main", -1);
    const int32_t step1 = kPlain | static_cast<int32_t>(ORV_ACTION_CYCLE_STEP1);
    const int32_t step2 = kPlain | static_cast<int32_t>(ORV_ACTION_CYCLE_STEP2);
    // Two functions that cycle through two keys each.
    Add(L"main", Button(1), step1, 0, Keys('G'), Keys('H'));
    Add(L"main", Button(1), step1, 0, Keys('I'), Keys('J'));
    // Two single-key cycling functions and one that only reacts to a
    // modifier (button 7, never pressed) on the same button.
    Add(L"main", Button(2), step1, 0, Keys('A'));
    Add(L"main", Button(2), step1, 0, Keys('B'));
    Add(L"main", Button(2), Modified(kPlain), ModifierLink(7), 0, Keys('X'));
    // Only parameter 3 joins the cycle: parameter 1, then parameter 3.
    Add(L"main", Button(4), step2, 0, Keys('D'), Keys('E'), Keys('F'));
    Start();

    struct Row {
        int button;
        std::vector<long> keys;
    };
    const Row rows[] = {{1, {'G', 'H', 'I', 'J'}}, {2, {'A', 'B', 'A', 'B'}}, {4, {'D', 'F', 'D', 'F'}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        const size_t from = target.LineCount();
        for (size_t i = 0; i < r.keys.size(); ++i) {
            Press(0, r.button);
            // Each press shows a key; the one of a wrong position too.
            EXPECT_TRUE(WaitFor([&] { return Downs(from).size() > i; }, kArrive)) << "press " << i + 1;
            Release(0, r.button);
            EXPECT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive));
            Pace();
        }
        EXPECT_EQ(Sequence(Downs(from)), Sequence(r.keys));
    }
    ExpectAllReleased();
}

// Button 1 cycles through A and B. After one press (A) the host shortens it
// to A alone: the saved position lies past the new end, and the next press
// starts the cycle again.
TEST_F(HostCombinations, ACycleShortenedByALightChangeStartsAgain) {
    Assign(0, -1);
    Profile(L"main");
    AddPage(L"main", -1);
    const int32_t step1 = kPlain | static_cast<int32_t>(ORV_ACTION_CYCLE_STEP1);
    Add(L"main", Button(1), step1, 0, Keys('A'), Keys('B'));
    Start();

    Press(0, 1);
    ASSERT_TRUE(Arrives(true, 'A', 0));
    Release(0, 1);
    ASSERT_TRUE(Arrives(false, 'A', 0));
    Pace();
    ASSERT_TRUE(UpdateFunction(kProfile, L"main", Button(1), 0, step1, 0, Keys('A'), 0, 0, ORV_NO_POSITION, 0, 0));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const size_t from = target.LineCount();
        Press(0, 1);
        EXPECT_TRUE(Arrives(true, 'A', from)) << "the button is dead";
        Release(0, 1);
        EXPECT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive));
        Pace();
    }
    EXPECT_EQ(Count(true, 'B', 0), 0);
    ExpectAllReleased();
}

// Page 0: button 1 types A, or B with modifier button 3; button 2 switches
// to page 1 while held, where button 1 plays C. The modifier is let go while
// page 1 is in force; back on page 0 button 1 must type A again.
TEST_F(HostCombinations, AModifierLetGoOnAnotherPageCountsAsLetGo) {
    Assign(0, -1);
    Profile(L"p0");
    AddPage(L"p0", -1);
    AddPage(L"p1", -1);
    Add(L"p0", Button(1), Modified(kPlain), ModifierLink(3), Keys('A'), Keys('B'));
    AddPageSwitch(L"p0", L"p1", 1);
    Add(L"p1", Button(1), kPlain, 0, Keys('C'));
    Start();

    Press(0, 1);
    ASSERT_TRUE(Arrives(true, 'A', 0));
    Press(0, 3);
    ASSERT_TRUE(Arrives(true, 'B', 0));
    Press(0, 2);
    EXPECT_TRUE(Arrives(true, 'C', 0)) << "the held button goes on on page 1";
    Release(0, 3);
    Pace();
    Release(0, 1);
    EXPECT_TRUE(Arrives(false, 'C', 0));
    Release(0, 2);
    Pace();
    const size_t from = target.LineCount();
    Press(0, 1);
    ASSERT_TRUE(WaitFor([&] { return Count(true, 'A', from) + Count(true, 'B', from) > 0; }, kArrive));
    EXPECT_EQ(Count(true, 'B', from), 0) << "button 1 acts as if the modifier were still held";
    Release(0, 1);
    ExpectAllReleased();
}

// Page 0 (the start page) only has button 2, which switches to page 1 while
// held; on page 1 button 1 types A, or B with modifier button 3, a button
// with no function of its own. The modifier must work on page 1.
TEST_F(HostCombinations, AModifierWorksOnASwitchedToPage) {
    Assign(0, -1);
    Profile(L"p0");
    AddPage(L"p0", -1);
    AddPage(L"p1", -1);
    AddPageSwitch(L"p0", L"p1", 1);
    Add(L"p1", Button(1), Modified(kPlain), ModifierLink(3), Keys('A'), Keys('B'));
    Start();

    Press(0, 2);
    Pace();
    Press(0, 1);
    ASSERT_TRUE(Arrives(true, 'A', 0));
    Press(0, 3);
    EXPECT_TRUE(Arrives(true, 'B', 0)) << "the modifier does nothing on page 1";
    Release(0, 3);
    Pace();
    Release(0, 1);
    Pace();
    Release(0, 2);
    ExpectAllReleased();
}

// Page 0 with the sticks as axes: X to the right plays A; button 2 switches
// to page 1 while held, where the left stick is a four-way direction pad and
// X to the right would play B. The stick is held across the switch and then
// centred: nothing may stay down.
TEST_F(HostCombinations, AnAxisHeldAcrossASwitchToAPairPageIsReleased) {
    Assign(0, -1);
    Profile(L"p0");
    AddPage(L"p0", -1);
    AddPage(L"p1", -1, ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_SECTOR_WIDE));
    Add(L"p0", kXPositive, kPlain, 0, Keys('A'));
    AddPageSwitch(L"p0", L"p1", 1);
    Add(L"p1", kXPositive, kPlain, 0, Keys('B'));
    Start();

    ASSERT_TRUE(driver.SetAxis(0, 0, 500));
    ASSERT_TRUE(Arrives(true, 'A', 0));
    Press(0, 2);
    EXPECT_TRUE(Arrives(false, 'A', 0)) << "page 0 is left";
    Pace();
    ASSERT_TRUE(driver.SetAxis(0, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return NothingHeld(); }, kArrive)) << "the centred stick keeps its key down";
    Release(0, 2);
    Pace();
    ExpectAllReleased();
}

// Page p0 has pad index 3 and button 1: P at once and D after a 1000 ms
// delay; the start page p1 has none. The host moves p0 to pad 1 (a light
// change) and joystick 1 presses button 1: the delay runs as after a fresh
// load.
TEST_F(HostCombinations, ADelayOnAPageMovedToAnotherPadRunsAtNormalSpeed) {
    Assign(0, 1);
    Profile(L"p1");
    AddPage(L"p0", 3);
    AddPage(L"p1", -1);
    Add(L"p0", Button(1), kPlain, 0, Keys('P'));
    Add(L"p0", Button(1), kPlain, 0, Keys('D'), 0, 0, 1000);
    Start();
    ASSERT_TRUE(UpdatePage(kProfile, L"p0", L"p0", 1, 0, 0, 0, 0, 0, 0));

    Press(0, 1);
    ASSERT_TRUE(Arrives(true, 'P', 0));
    ASSERT_TRUE(Arrives(true, 'D', 0, 5000));
    const double ms = Ms(Stamp(true, 'D', 0) - Stamp(true, 'P', 0));
    EXPECT_GE(ms, 750.0) << "the delay ran fast";
    EXPECT_LE(ms, 2000.0) << "the delay ran slow";
    Release(0, 1);
    ExpectAllReleased();
}

// X to the right carries two functions that press other buttons: the first
// always presses button 5 (E); the second presses button 6 (F) below half
// deflection and types K from half deflection on. Pushed a little, then
// fully, then centred: each pressed button is let go again, and neither
// function's press stands in for the other's.
TEST_F(HostCombinations, TwoButtonPressingFunctionsOnOneAxisEachPressAndLetGo) {
    Assign(0, -1);
    Profile(L"main");
    AddPage(L"main", -1, 0, 0, ORV_THRESHOLD_WORD(50, 0));
    const int32_t press = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_SPECIAL(ORV_SPECIAL_PRESS) |
                                               ORV_ACTION_SPECIAL_STEP(1));
    Add(L"main", kXPositive, press, static_cast<int32_t>(ORV_LINK_WORD(0, 0, 5, 0)), 0);
    Add(L"main", kXPositive, press | static_cast<int32_t>(ORV_ACTION_THRESHOLD1),
        static_cast<int32_t>(ORV_LINK_WORD(0, 0, 6, 0)), 0, Keys('K'));
    Add(L"main", Button(5), kPlain, 0, Keys('E'));
    Add(L"main", Button(6), kPlain, 0, Keys('F'));
    Start();

    ASSERT_TRUE(driver.SetAxis(0, 0, 300));
    ASSERT_TRUE(Arrives(true, 'E', 0));
    EXPECT_TRUE(Arrives(true, 'F', 0)) << "the second function's press never fired";
    ASSERT_TRUE(driver.SetAxis(0, 0, 1000));
    EXPECT_TRUE(Arrives(true, 'K', 0));
    EXPECT_TRUE(Arrives(false, 'F', 0)) << "leaving its step lets button 6 go";
    EXPECT_EQ(Count(false, 'E', 0), 0) << "button 5 is held while X is";
    ASSERT_TRUE(driver.SetAxis(0, 0, 0));
    EXPECT_TRUE(Arrives(false, 'E', 0)) << "button 5 stays pressed";
    ExpectAllReleased();
}
