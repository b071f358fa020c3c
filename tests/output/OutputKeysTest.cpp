// Key chords: event contents, order, shared hold counts and refreshes.
#include "OutputFixture.h"

namespace {
class OutputKeys : public OutputFixture {};

TEST_F(OutputKeys, ChordGoesDownInSlotOrderAndUpInReverse) {
    // Describe names a key by its virtual key code in hex, so VK_CONTROL is 11 and 'C' is 43. The
    // two slots the chord leaves out are zero and send nothing. Each key event is a call of its
    // own, which is why Step() returns two strings here.
    ASSERT_TRUE(Keys(0, {VK_CONTROL, 'C'}));
    EXPECT_EQ(Step(), (Calls{"+11", "+43"}));
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    // StopAction only asks for the release. The key-up events are sent by the next tick, so a test
    // has to step once more before it checks what was let go.
    EXPECT_EQ(Step(), (Calls{"-43", "-11"}));
}

TEST_F(OutputKeys, KeyboardInputCarriesScanCodeFlagsAndExtraInfo) {
    struct Row { uint8_t vk; bool extended; };
    const Row rows[] = {
        {VK_LEFT, true}, {VK_UP, true}, {VK_RIGHT, true}, {VK_DOWN, true},
        {VK_INSERT, true}, {VK_DELETE, true}, {VK_HOME, true}, {VK_END, true},
        {VK_PRIOR, true}, {VK_NEXT, true}, {VK_LWIN, true}, {VK_APPS, true},
        {VK_VOLUME_UP, true}, {VK_MEDIA_PLAY_PAUSE, true},
        // With a scan code the scan code names the key: without the flag
        // these arrive as left Ctrl, left Alt, the main-row slash and Pause.
        {VK_RCONTROL, true}, {VK_RMENU, true}, {VK_DIVIDE, true}, {VK_NUMLOCK, true},
        {VK_LCONTROL, false}, {VK_LMENU, false}, {VK_OEM_2, false}, {VK_PAUSE, false},
        {VK_RSHIFT, false}, {'A', false}, {VK_SPACE, false}, {VK_F1, false},
    };
    sys.extraInfo = 0x1234;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(row.vk));
        // The fake keeps its calls from row to row, so each row looks only at the two calls
        // recorded after this count: the press at index before and the release at before + 1.
        size_t before = sys.CallCount();
        ASSERT_TRUE(Keys(0, {row.vk}));
        Step();
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        Step();
        auto calls = sys.Calls();
        ASSERT_EQ(calls.size(), before + 2);
        // The expected scan code comes from the keyboard layout of the machine running the test,
        // so no layout is assumed. A key without a scan code gives 0 and must then be sent without
        // KEYEVENTF_SCANCODE.
        const WORD scan = static_cast<WORD>(MapVirtualKeyW(row.vk, MAPVK_VK_TO_VSC) & 0xFFFF);
        for (int i = 0; i < 2; ++i) {
            const std::vector<INPUT>& call = calls[before + i];
            ASSERT_EQ(call.size(), 1u);
            const INPUT& in = call[0];
            EXPECT_EQ(in.type, static_cast<DWORD>(INPUT_KEYBOARD));
            EXPECT_EQ(in.ki.wVk, row.vk);
            EXPECT_EQ(in.ki.wScan, scan);
            DWORD flags = (scan ? KEYEVENTF_SCANCODE : 0) | (row.extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                          (i == 1 ? KEYEVENTF_KEYUP : 0);
            EXPECT_EQ(in.ki.dwFlags, flags);
            EXPECT_EQ(in.ki.time, 0u);
            EXPECT_EQ(in.ki.dwExtraInfo, 0x1234u);
        }
    }
    EXPECT_FALSE(sys.badSize);
}

TEST_F(OutputKeys, ActionsSharingShiftHoldItUntilTheLastLetsGo) {
    ASSERT_TRUE(Keys(0, {VK_SHIFT, 'A'}));
    EXPECT_EQ(Step(), (Calls{"+10", "+41"}));
    ASSERT_TRUE(Keys(1, {VK_SHIFT, 'B'}));
    EXPECT_EQ(Step(), Calls{"+42"});
    // Shift is counted once per action. The second press raised the count from 1 to 2 without an
    // event, so the first stop only lowers it to 1, and the second brings it to 0 and sends "-10".
    EXPECT_EQ(out->KeyHold(VK_SHIFT), 2);
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), Calls{"-41"});
    ASSERT_TRUE(out->StopAction(Owner(1), false));
    EXPECT_EQ(Step(), (Calls{"-42", "-10"}));
    EXPECT_EQ(out->KeyHold(VK_SHIFT), 0);
}

TEST_F(OutputKeys, RepeatedCodeInAChordIsSentOnce) {
    // The zero slot is skipped and does not end the chord, so B still goes down. Both A slots
    // count, giving a hold of 2 with a single press. Going up in reverse, B is released, the
    // second A lowers the count to 1 silently, and the first A sends "-41".
    ASSERT_TRUE(Keys(0, {'A', 'A', 0, 'B'}));
    EXPECT_EQ(Step(), (Calls{"+41", "+42"}));
    EXPECT_EQ(out->KeyHold('A'), 2);
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), (Calls{"-42", "-41"}));
}

TEST_F(OutputKeys, RefreshChangesOnlyTheKeysThatDiffer) {
    struct Row { const char* name; KeyChord from, to; Calls refresh, stop; };
    // Old and new chords are compared as sets of keys, not slot by slot. From Ctrl, Shift, S to
    // Ctrl, S the S moves from the third slot to the second, yet only Shift is released. A later
    // stop follows the new chord in reverse, so {'B', 'A'} releases A first although A was pressed
    // first.
    const Row rows[] = {
        {"Ctrl+A to Ctrl+B", {VK_CONTROL, 'A'}, {VK_CONTROL, 'B'}, {"-41", "+42"}, {"-42", "-11"}},
        {"same keys in other slots", {'A', 'B'}, {'B', 'A'}, {}, {"-41", "-42"}},
        {"a key joins", {VK_SHIFT}, {VK_SHIFT, 'S'}, {"+53"}, {"-53", "-10"}},
        {"a key leaves", {VK_CONTROL, VK_SHIFT, 'S'}, {VK_CONTROL, 'S'}, {"-10"}, {"-53", "-11"}},
        {"all keys change", {'A', 'B'}, {'C', 'D'}, {"-42", "-41", "+43", "+44"}, {"-44", "-43"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Keys(0, row.from));
        Step();
        ASSERT_TRUE(Keys(0, row.to));
        EXPECT_EQ(Step(), row.refresh);
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        EXPECT_EQ(Step(), row.stop);
        EXPECT_EQ(out->QueuedActions(), 0u);
    }
}

TEST_F(OutputKeys, RefreshOfAnEndedTapPressesNothing) {
    // A tap types its chord once, however often its input is refreshed and
    // whatever chord the refresh carries.
    struct Row { const char* name; bool refreshTap; };
    const Row rows[] = {{"refresh carries tap", true}, {"refresh without tap", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Keys(0, {'A'}, false, false, true));
        // The default period is 100 ms, and a tap holds for half of it. The press falls on the
        // first tick at 5 ms and the release 50 ms later, at 55.
        EXPECT_EQ(RunUntil(sys.now, 100), (Events{{5, "+41"}, {55, "-41"}}));
        ASSERT_EQ(out->KeyHold('A'), 0);
        ASSERT_TRUE(Keys(0, {'B'}, false, false, row.refreshTap));
        EXPECT_EQ(RunUntil(sys.now, 200), Events{});
        ASSERT_TRUE(out->StopAction(Owner(0), false));
        EXPECT_EQ(Step(), Calls{});
        EXPECT_EQ(out->KeyHold('B'), 0);
        EXPECT_EQ(out->QueuedActions(), 0u);
    }
}

TEST_F(OutputKeys, DutyRefreshHandsAHeldChordOver) {
    // A duty action whose chord changes while it is down must not leave the
    // old key pressed.
    ASSERT_TRUE(Keys(0, {'A'}, false, false, false, 1000));
    // A duty of 1000 keeps the chord down for the whole period, so A is certain to be held when
    // the refresh arrives on the next tick.
    EXPECT_EQ(Step(), Calls{"+41"});
    ASSERT_TRUE(Keys(0, {'B'}, false, false, false, 1000));
    EXPECT_EQ(Step(), (Calls{"-41", "+42"}));
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    EXPECT_EQ(Step(), Calls{"-42"});
    EXPECT_EQ(out->KeyHold('A'), 0);
    EXPECT_EQ(out->KeyHold('B'), 0);
}

TEST_F(OutputKeys, PreviewCountsAndTimesButSendsNothing) {
    out->SetPreview(true);
    ASSERT_TRUE(Keys(0, {VK_CONTROL, 'A'}, false, true));  // toggle
    ASSERT_TRUE(Keys(1, {VK_CONTROL}));
    Step();
    EXPECT_EQ(out->KeyHold(VK_CONTROL), 2);
    EXPECT_EQ(out->KeyHold('A'), 1);
    // The toggle went down on the tick above. Fifty more milliseconds are exactly half of its 100
    // ms period, so this run ends on the tick that lets its keys go, leaving Ctrl held by the
    // second action alone.
    RunUntil(sys.now, 50);  // the toggle's up phase
    EXPECT_EQ(out->KeyHold(VK_CONTROL), 1);
    EXPECT_EQ(out->KeyHold('A'), 0);
    ASSERT_TRUE(out->StopAction(Owner(1), false));
    Step();
    EXPECT_EQ(out->KeyHold(VK_CONTROL), 0);
    EXPECT_EQ(sys.CallCount(), 0u);
}
}  // namespace
