// The whole chain inside one process: configuration operations bind a
// profile, input events routed through OrvMain reach the engine, the output
// worker holds the keys and the pad section carries what passes through.
#include <gtest/gtest.h>

#include "main/FunctionOps.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "padmap/PadMap.h"
#include "support/WaitFor.h"

using namespace configops;

namespace {

void Buttons(OrvMain& main, uint32_t mask, std::initializer_list<std::pair<int, uint8_t>> states) {
    uint8_t s[32] = {};
    int32_t v[32] = {};
    for (const auto& p : states) {
        s[p.first - 1] = p.second;
        v[p.first - 1] = p.second == 1 ? 0 : 1000;
    }
    main.OnButton(0, 0, mask, s, v);
}

TEST(OrvMainEngine, EventsThroughTheEngineToTheOutputAndThePad) {
    OrvMain main;
    ASSERT_TRUE(main.Begin());
    ASSERT_EQ(AddProfile(main, L"P", ProfileSettings{L"main", {}, {}}), 0);
    ASSERT_EQ(AddPage(main, L"P", L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0}), 0);
    // Button 3 types 'Q'.
    ASSERT_EQ(AddFunction(main, L"P", L"main", FunctionWords{3 * 0x10000u, KindKeys, 0, {'Q', 0, 0}, 0, 0, 0}), 0);
    ASSERT_TRUE(SetProfile(main, L"P"));
    EXPECT_TRUE(main.runtime.IsArmed());
    EXPECT_EQ(main.currentPage, main.config.FindProfile(L"P")->pages[0].get());

    Buttons(main, (1u << 2) | (1u << 4), {{3, 2}, {5, 2}});
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('Q') == 1; }));
    const PadSlot slot = ReadSlot(main.runtime.padMap.View()->slots[0]);
    EXPECT_EQ(slot.buttons, 1u << 4);  // button 3 consumed, button 5 passed through

    Buttons(main, 1u << 4, {{3, 1}, {5, 3}});
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('Q') == 0; }));

    // Off: events no longer reach the engine; on again, they do.
    EXPECT_TRUE(main.Control(false));
    Buttons(main, 1u << 2, {{3, 2}});
    EXPECT_FALSE(main.runtime.Find(ButtonCode(3))->GroupState(0).active);
    EXPECT_TRUE(main.Control(true));
    Buttons(main, 1u << 2, {{3, 3}});
    Buttons(main, 0, {{3, 1}});
    Buttons(main, 1u << 2, {{3, 2}});
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('Q') == 1; }));

    // End with the key still held: nothing stays down.
    EXPECT_TRUE(main.End());
    EXPECT_EQ(main.keyMse.KeyHold('Q'), 0);
    EXPECT_FALSE(main.runtime.IsArmed());
}

TEST(OrvMainEngine, ProfileChangesRebindTheEngine) {
    OrvMain main;
    ASSERT_TRUE(main.Begin());
    ASSERT_EQ(AddProfile(main, L"P", ProfileSettings{L"main", {}, {}}), 0);
    ASSERT_EQ(AddPage(main, L"P", L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0}), 0);
    ASSERT_EQ(AddFunction(main, L"P", L"main", FunctionWords{1 * 0x10000u, KindKeys, 0, {'A', 0, 0}, 0, 0, 0}), 0);
    ASSERT_TRUE(SetProfile(main, L"P"));
    Buttons(main, 1, {{1, 2}});
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('A') == 1; }));
    // A function added while the key is held: the engine is disarmed and
    // re-bound, and the held key is let go.
    ASSERT_EQ(AddFunction(main, L"P", L"main", FunctionWords{2 * 0x10000u, KindKeys, 0, {'B', 0, 0}, 0, 0, 0}), 1);
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('A') == 0; }));
    EXPECT_TRUE(main.runtime.IsArmed());
    Buttons(main, 3, {{1, 3}, {2, 2}});
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('B') == 1; }));
    // Clearing the configuration disarms it.
    EXPECT_TRUE(main.ClearAllData());
    EXPECT_FALSE(main.runtime.IsArmed());
    EXPECT_TRUE(WaitFor([&] { return main.keyMse.KeyHold('B') == 0; }));
    main.End();
}

// A removed current profile is gone for the engine too: a later light change
// (which releases and re-arms) must not re-arm it, nor anything that reused
// its memory.
TEST(OrvMainEngine, ALightChangeAfterTheCurrentProfileWasRemovedArmsNothing) {
    OrvMain main;
    ASSERT_TRUE(main.Begin());
    const PageWords words{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(AddProfile(main, L"A", ProfileSettings{L"main", {}, {}}), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", words), 0);
    ASSERT_EQ(AddFunction(main, L"A", L"main", FunctionWords{1 * 0x10000u, KindKeys, 0, {'A', 0, 0}, 0, 0, 0}), 0);
    ASSERT_TRUE(SetProfile(main, L"A"));
    ASSERT_TRUE(main.runtime.IsArmed());
    ASSERT_TRUE(RemoveProfile(main, L"A"));
    EXPECT_FALSE(main.runtime.IsArmed());
    ASSERT_EQ(AddProfile(main, L"B", ProfileSettings{L"main", {}, {}}), 0);
    ASSERT_EQ(AddPage(main, L"B", L"main", words), 0);
    ASSERT_EQ(AddFunction(main, L"B", L"main", FunctionWords{1 * 0x10000u, KindKeys, 0, {'B', 0, 0}, 0, 0, 0}), 0);
    EXPECT_TRUE(UpdatePage(main, L"B", L"main", L"main", words));
    EXPECT_EQ(main.currentProfile, nullptr);
    EXPECT_FALSE(main.runtime.IsArmed());
    Buttons(main, 1, {{1, 2}});
    EXPECT_EQ(main.keyMse.KeyHold('A') + main.keyMse.KeyHold('B'), 0);
    main.End();
}

}  // namespace
