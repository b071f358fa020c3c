// Two-level thresholds, the hold cycle walked by quick taps, and re-arming
// with changed function settings.
#include "EngineHarness.h"

using namespace harness;

namespace {

class Conditions : public EngineTest {};

TEST_F(Conditions, TwoThresholdsChooseAmongThreeParameters) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 50 | (80u << 8), 0});
    Function& f = build.AddKeys(page, trigger::kAxisRz | trigger::kNegative,
                                Act::Keys().Threshold(SelectFirst | SelectSecond), {"A", "B", "C"});
    ASSERT_TRUE(Load());
    const struct {
        uint32_t select;
        int32_t rz;
        const char* keys;
    } rows[] = {
        {SelectFirst | SelectSecond, -100, "A"}, {SelectFirst | SelectSecond, -500, "B"},
        {SelectFirst | SelectSecond, -799, "B"}, {SelectFirst | SelectSecond, -800, "C"},
        {SelectSecond, -600, "A"},               {SelectSecond, -900, "C"},
        {SelectFirst, -900, "B"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.select << " " << r.rz);
        f.SetAction(Act::Keys().Threshold(r.select).word);
        engine.OnXYZRot(0, 0, 0, 0, 0, 0, r.rz);
        EXPECT_EQ(host.Playing(), std::multiset<std::string>({r.keys}));
        engine.OnXYZRot(0, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(host.Playing().empty());
    }
}

// Two hold-cycle functions of two steps each: quick taps choose the position,
// holding for the hold time outputs it.
TEST_F(Conditions, QuickTapsWalkTheHoldCycle) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 300, 0, 0});
    build.AddKeys(page, Button(8), Act::Keys().Hold(SelectFirst).Cycle(SelectFirst), {"A", "B"});
    build.AddKeys(page, Button(8), Act::Keys().Hold(SelectFirst).Cycle(SelectFirst), {"C", "D"});
    const struct {
        int taps;  // quick taps before the held press
        const char* keys;
    } rows[] = {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, "A"}, {5, "B"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.taps);
        engine.Disarm();
        ASSERT_TRUE(Load());
        for (int t = 0; t < r.taps; ++t) {
            Press(8);
            Release(8);
        }
        Press(8);
        Tick(2);
        Hold();
        EXPECT_TRUE(host.Playing().empty());  // not held long enough yet
        Tick();
        EXPECT_EQ(host.Playing(), std::multiset<std::string>({r.keys}));
        Release(8);
        EXPECT_TRUE(host.Playing().empty());
        host.Take();
    }
}

TEST_F(Conditions, RearmReadsChangedSettingsThroughTheBindings) {
    Page& page = build.AddPage(L"main");
    Function& f = build.AddKeys(page, Button(2), Act::Keys(), {"A", "B"});
    build.AddKeys(page, Button(6), Act::Keys(), {"S"});
    ASSERT_TRUE(Load());
    Press(2);
    Release(2);
    EXPECT_EQ(host.Take(), Log({"keys A", "stop A"}));

    // Now cycling, and modified by button 6: the light path releases and re-arms.
    engine.ReleaseAll();
    f.SetAction(Act::Keys().Cycle(SelectFirst).word);
    engine.Rearm();
    EXPECT_EQ(engine.Find(Button(2))->CycleTotalA(0), 2);
    const char* want[] = {"A", "B", "A"};
    for (const char* keys : want) {
        SCOPED_TRACE(keys);
        Press(2);
        Release(2);
        EXPECT_EQ(host.Take(), Log({std::string("keys ") + keys, std::string("stop ") + keys}));
    }

    engine.ReleaseAll();
    f.SetAction(Act::Keys().Modifier(SelectFirst).word);
    f.SetLinks(Links(6));
    engine.Rearm();
    Press(2);
    Press(6);
    EXPECT_EQ(host.Take(), Log({"keys A", "keys B"}));  // 6 modifies, its own function is silent
    Release(6);
    Release(2);
    EXPECT_EQ(host.Take(), Log({"keys A", "stop A"}));
}

}  // namespace
