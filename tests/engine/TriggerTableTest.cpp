/*
 * Checks which trigger elements a RunProfile creates and which page functions a load binds to
 * them. The first test builds an engine over a RecordingHost and compares its element codes and
 * class lists with fixed positions. The Binding tests fill the fixture's builder with pages and
 * functions, load the profile, and then read the lists that hang on the elements for page 0.
 */
#include "EngineHarness.h"

using namespace harness;

namespace {

TEST(TriggerTable, ElementsInCreationOrderAndClassLists) {
    RecordingHost host;
    RunProfile engine(&host);
    const auto& all = engine.Elements();
    ASSERT_EQ(all.size(), 112u);
    // Axis halves: sub-index 1 of the eight classes, then sub-index 2.
    const uint32_t axes[8] = {0xc010, 0xc020, 0x4030, 0xc040, 0xc050, 0x4060, 0xc070, 0xc080};
    for (int sub = 1; sub <= 2; ++sub)
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << "axis " << c << " sub " << sub);
            // Sub 2 of class 3 sits at (2 - 1) * 8 + 3 = 11 and has code 0xc042.
            EXPECT_EQ(all[static_cast<size_t>((sub - 1) * 8 + c)]->code, axes[c] | static_cast<uint32_t>(sub));
        }
    const uint32_t dirs[6] = {0xd210, 0xd220, 0xd240, 0x6250, 0x6260, 0x6270};
    for (int sub = 3; sub <= 10; ++sub)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(testing::Message() << "direction class " << c << " sub " << sub);
            // The directions follow the 16 axis halves: sub 4 of class 1 is at 16 + 6 + 1 = 23
            // with code 0xd224.
            EXPECT_EQ(all[static_cast<size_t>(16 + (sub - 3) * 6 + c)]->code, dirs[c] | static_cast<uint32_t>(sub));
        }
    // 16 + 8 * 6 = 64 starts the first block of 24, and 64 + 24 = 88 the second, which ends at
    // 112.
    for (uint32_t n = 1; n <= 24; ++n) {
        EXPECT_EQ(all[64 + n - 1]->code, n * 0x10000u);
        EXPECT_EQ(all[88 + n - 1]->code, n * 0x1000000u);
    }

    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(engine.ClassList(c).size(), 2u);
        EXPECT_EQ(engine.ClassList(c)[0]->code, axes[c] | 1u);  // sub-index 1 first
        EXPECT_EQ(engine.ClassList(c)[1]->code, axes[c] | 2u);
    }
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(engine.ClassList(8 + c).size(), 8u);
        for (uint32_t sub = 3; sub <= 10; ++sub) EXPECT_EQ(engine.ClassList(8 + c)[sub - 3]->code, dirs[c] | sub);
    }
    ASSERT_EQ(engine.ClassList(RunProfile::kButtonList).size(), 48u);
    // Index 31 is 24 + 7, the eighth entry of the second block.
    EXPECT_EQ(engine.ClassList(RunProfile::kButtonList)[31]->code, 8u * 0x1000000u);
}

class Binding : public EngineTest {};

TEST_F(Binding, TriggersWithoutAnElementAreNeverBound) {
    Page& page = build.AddPage(L"main");
    const struct {
        const char* what;
        uint32_t trigger;
    } rows[] = {
        {"axis X with sub-index 3", trigger::kAxisX | 3},
        {"button 25", 25 * 0x10000u},
        {"no class at all", 0x1230},
        {"pair without a direction", trigger::kPair0},
    };
    for (const auto& r : rows) build.AddKeys(page, r.trigger, Act::Keys(), {"A"});
    ASSERT_TRUE(Load());
    // Counts over all elements, so a function bound to the wrong element fails the test too.
    size_t bound = 0;
    for (const auto& e : engine.Elements())
        if (const auto* list = e->BoundOn(0)) bound += list->size();
    EXPECT_EQ(bound, 0u);
}

TEST_F(Binding, ModifierSelectWithoutAModifierButtonIsRefused) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"A", "B"}, Links(0));
    // The link 7 fills the first modifier, but the action selects the second, which is 0.
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectSecond), {"A", "B"}, Links(7, 0));
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"C", "D"}, Links(7));
    ASSERT_TRUE(Load());
    const auto* list = engine.Find(Button(1))->BoundOn(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->function, build.PageAt(0).functions[2].get());
}

TEST_F(Binding, LoadOfAProfileWithoutPagesLeavesTheEngineDisarmed) {
    EXPECT_FALSE(Load());
    EXPECT_FALSE(engine.IsArmed());
    EXPECT_FALSE(engine.Load(nullptr));
    // A loaded profile stays loaded when a page-less one is refused.
    ProfileBuilder other;
    other.AddPage(L"main");
    other.AddKeys(other.PageAt(0), Button(1), Act::Keys(), {"A"});
    ASSERT_TRUE(engine.Load(other.profile.get()));
    // Loads the fixture's profile, which still has no page, not the one in other.
    EXPECT_FALSE(Load());
    EXPECT_TRUE(engine.IsArmed());
    EXPECT_EQ(engine.BoundProfile(), other.profile.get());
    Press(1);
    EXPECT_EQ(host.Take(), Log({"keys A"}));
    Release(1);
    // The engine outlives the local builder, so it has to let go of that profile before the test
    // body ends.
    engine.Disarm();
}

TEST_F(Binding, CycleLayoutGivesEachCyclingFunctionItsStretch) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(2), Act::Keys().Cycle(SelectFirst), {"A", "B"});               // 2 steps
    build.AddKeys(page, Button(2), Act::Keys(), {"P"});                                       // no cycle
    build.AddKeys(page, Button(2), Act::Keys().Cycle(SelectFirst | SelectSecond), {"C", "", "E"});  // 3 steps
    build.AddKeys(page, Button(2), Act::Keys().Cycle(SelectSecond), {"F", "G"});              // 1: no third
    build.AddKeys(page, Button(2), Act::Keys().Hold(SelectFirst).Cycle(SelectFirst), {"H", "I"});  // hold cycle
    ASSERT_TRUE(Load());
    ElementTrigger* e = engine.Find(Button(2));
    const auto& list = *e->BoundOn(0);
    const struct {
        // -1 marks a function without a stretch in that cycle.
        int first, last, holdFirst, holdLast;
    } want[] = {{0, 1, -1, -1}, {-1, -1, -1, -1}, {2, 4, -1, -1}, {5, 5, -1, -1}, {-1, -1, 0, 1}};
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->cycleAFirst, want[i].first);
        EXPECT_EQ(list[i]->cycleALast, want[i].last);
        EXPECT_EQ(list[i]->cycleBFirst, want[i].holdFirst);
        EXPECT_EQ(list[i]->cycleBLast, want[i].holdLast);
    }
    // The stretches 2 + 3 + 1 share one count; the hold cycle starts its own at 0.
    EXPECT_EQ(e->CycleTotalA(0), 6);
    EXPECT_EQ(e->CycleTotalB(0), 2);
}

}  // namespace
