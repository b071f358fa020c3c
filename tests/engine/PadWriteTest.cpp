// The event entries' writes into the shared pad section.
#include "EngineHarness.h"
#include "padmap/PadMap.h"

using namespace harness;

namespace {

class PadWrites : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(engine.padMap.OpenForWriting());
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine.padMap.CloseMap();
    }
    PadSlot Slot(int i) { return ReadSlot(engine.padMap.View()->slots[i]); }
};

void ExpectThumbs(const PadSlot& s, int16_t lx, int16_t ly, int16_t rx, int16_t ry) {
    EXPECT_EQ(s.thumbLX, lx);
    EXPECT_EQ(s.thumbLY, ly);
    EXPECT_EQ(s.thumbRX, rx);
    EXPECT_EQ(s.thumbRY, ry);
}

TEST_F(PadWrites, ConsumedAxesZeroBothThumbFieldsOfTheirStick) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, trigger::kAxisX | trigger::kPositive, Act::Keys(), {"X"});
    build.AddKeys(page, trigger::kAxisY | trigger::kNegative, Act::Keys(), {"Y"});
    ASSERT_TRUE(Load());
    const struct {
        int32_t x, y, rx, ry;
        int16_t lx, ly, rxOut, ryOut;
        std::multiset<std::string> playing;
    } rows[] = {
        {-300, 200, 10, -20, -300, 200, 10, -20, {}},  // nothing consumed
        {400, 250, 5, 6, 0, 0, 5, 6, {"X"}},           // X active: both left fields 0
        {400, -250, 5, 6, 0, 0, 5, 6, {"X", "Y"}},     // Y still moves its own function
        {0, 0, 7, 8, 0, 0, 7, 8, {}},
        {-1000, 1000, -1000, 1000, -1000, 1000, -1000, 1000, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        engine.OnXYZRot(0, r.x, r.y, 0, r.rx, r.ry, 0);
        ExpectThumbs(Slot(0), r.lx, r.ly, r.rxOut, r.ryOut);
        EXPECT_EQ(host.Playing(), r.playing);
    }
}

TEST_F(PadWrites, PairsWriteTheirCoordinatesUnlessConsumed) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), PairWord(1, 90, 45), 0, 0, 0, 0, 0});
    build.AddKeys(page, trigger::kPair0 | trigger::kRight, Act::Keys(), {"R"});
    ASSERT_TRUE(Load());
    engine.OnPair(1, 0, -700, 300, 400, -900, 0, 700, 0, 0, 500);  // pair 0 up: not bound
    PadSlot s = Slot(1);
    EXPECT_EQ(s.thumbLY, -700);
    EXPECT_EQ(s.thumbRX, 0);  // pair 1 is off here: the axes event writes that stick
    EXPECT_EQ(s.thumbRY, 0);
    engine.OnPair(1, 700, 0, 300, 400, 0, 0, 700, 0, 0, 500);  // right: consumed
    s = Slot(1);
    EXPECT_EQ(s.thumbLX, 0);
    EXPECT_EQ(s.thumbLY, 0);
    EXPECT_EQ(s.thumbRX, 0);
    EXPECT_EQ(host.Playing(), std::multiset<std::string>({"R"}));
}

// Every poll raises the axes event and then the pair event for the same
// sticks, and the axes event repeats while a stick is held: each stick has
// one writer (the pair event on a page that reads it as a pair, else the axes
// event), and it is 0 while any function of it is active. Checked after every
// single call, since a game may read between the two.
TEST_F(PadWrites, EachStickHasOneWriterAndStaysOffThePadWhileTaken) {
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), PairWord(1, 90, 45), 0, 0, 0, 0, 0});
    build.AddKeys(page, trigger::kPair0 | trigger::kRight, Act::Keys(), {"R"});       // left stick: a pair
    build.AddKeys(page, trigger::kAxisRx | trigger::kPositive, Act::Keys(), {"X"});  // right stick: axes
    ASSERT_TRUE(Load());
    enum Event { kAxes, kPair };
    const struct {
        Event event;
        int32_t x, y, rx, ry;
        int16_t lx, ly, rxOut, ryOut;
        std::multiset<std::string> playing;
    } rows[] = {
        // The left stick pushed right: the axes event comes first and must
        // not show it before the pair event takes it.
        {kAxes, 700, 0, 0, 0, 0, 0, 0, 0, {}},
        {kPair, 700, 0, 0, 0, 0, 0, 0, 0, {"R"}},
        {kAxes, 700, 0, 0, 0, 0, 0, 0, 0, {"R"}},  // held: the axes event repeats
        // Released straight into a free direction (down): the pair event
        // shows it at once.
        {kAxes, 0, 600, 0, 0, 0, 0, 0, 0, {"R"}},
        {kPair, 0, 600, 0, 0, 0, 600, 0, 0, {}},
        {kAxes, 0, 600, 0, 0, 0, 600, 0, 0, {}},
        // The right stick, two axes: its writer is the axes event; the pair
        // event leaves it alone.
        {kAxes, 0, 600, -300, 200, 0, 600, -300, 200, {}},
        {kPair, 0, 600, 900, 900, 0, 600, -300, 200, {}},
        {kAxes, 0, 600, 500, 200, 0, 600, 0, 0, {"X"}},  // Rx taken: the whole stick rests
        {kPair, 0, 600, 500, 200, 0, 600, 0, 0, {"X"}},
        {kAxes, 0, 600, -400, 200, 0, 600, -400, 200, {}},  // released into the free half
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const auto& r = rows[i];
        if (r.event == kAxes) {
            engine.OnXYZRot(0, r.x, r.y, 0, r.rx, r.ry, 0);
        } else {
            const int32_t length = r.x != 0 || r.y != 0 ? 700 : 0;
            engine.OnPair(0, r.x, r.y, r.rx, r.ry, r.y > 0 ? 900 : 0, 0, length, 0, 0, 500);
        }
        ExpectThumbs(Slot(0), r.lx, r.ly, r.rxOut, r.ryOut);
        EXPECT_EQ(host.Playing(), r.playing);
    }
}

TEST_F(PadWrites, SlidersNeverWriteNegativeTriggers) {
    build.AddKeys(build.AddPage(L"main"), trigger::kSlider1 | trigger::kPositive, Act::Keys(), {"S"});
    ASSERT_TRUE(Load());
    const struct {
        int32_t s0, s1;
        int16_t left, right;
    } rows[] = {{-500, -1, 0, 0}, {300, 0, 300, 0}, {1000, 600, 1000, 0}, {0, 0, 0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.s0);
        engine.OnSliderTrigger(0, r.s0, r.s1);
        EXPECT_EQ(Slot(0).triggerL, r.left);
        EXPECT_EQ(Slot(0).triggerR, r.right);  // slider 1 is consumed while pressed
    }
}

TEST_F(PadWrites, HatsPassUnlessConsumed) {
    build.AddKeys(build.AddPage(L"main"), trigger::kHat1 | trigger::kUp, Act::Keys(), {"U"});
    ASSERT_TRUE(Load());
    engine.OnPov(0, 0x108, 1, 2, 4, 1000, 1000, 1000, 1000);
    const PadSlot s = Slot(0);
    EXPECT_EQ(s.hats[0], 8);  // low byte only
    EXPECT_EQ(s.hats[1], 0);  // consumed
    EXPECT_EQ(s.hats[2], 2);
    EXPECT_EQ(s.hats[3], 4);
}

TEST_F(PadWrites, ConsumedButtonsClearedAndHighButtonsPassed) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, Button(3), Act::Keys(), {"A"});
    build.AddKeys(page, 25 * 0x10000u, Act::Keys(), {"Z"});
    build.AddKeys(page, Button(1), Act::Keys().Modifier(SelectFirst), {"B", "C"}, Links(7));
    ASSERT_TRUE(Load());
    const struct {
        std::vector<std::pair<int, int>> changes;
        uint32_t buttons;
    } rows[] = {
        {{{3, 2}, {2, 2}, {25, 2}, {32, 2}}, (1u << 1) | (1u << 24) | (1u << 31)},  // 3 consumed
        {{{7, 2}}, (1u << 1) | (1u << 6) | (1u << 24) | (1u << 31)},  // 7 alone runs nothing: passes
        {{{7, 1}, {1, 2}}, (1u << 1) | (1u << 24) | (1u << 31)},       // 1 consumed
        {{{7, 2}}, (1u << 1) | (1u << 24) | (1u << 31)},               // 7 now modifies: consumed
        {{{7, 1}, {1, 1}, {3, 1}}, (1u << 1) | (1u << 24) | (1u << 31)},
        {{{2, 1}, {25, 1}, {32, 1}}, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        uint8_t states[32] = {};
        int32_t values[32] = {};
        for (const auto& c : rows[i].changes) {
            if (c.second == 2) held[0].insert(c.first);
            if (c.second == 1) held[0].erase(c.first);
        }
        for (int n : held[0]) states[n - 1] = 3, values[n - 1] = 1000;
        for (const auto& c : rows[i].changes) states[c.first - 1] = static_cast<uint8_t>(c.second);
        uint32_t mask = 0;
        for (int n : held[0]) mask |= 1u << (n - 1);
        engine.OnButton(0, mask, states, values);
        EXPECT_EQ(Slot(0).buttons, rows[i].buttons);
    }
    EXPECT_TRUE(host.Playing().empty());
}

TEST_F(PadWrites, PacketCountsRealChangesAndSlotsFollowTheId) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys(), {"A"});
    ASSERT_TRUE(Load());
    const uint32_t before = Slot(0).packet;
    engine.OnXYZRot(-1, 100, 200, 0, 300, 400, 0);  // -1 writes slot 0
    EXPECT_EQ(Slot(0).packet, before + 1);
    EXPECT_EQ(Slot(0).thumbLX, 100);
    engine.OnXYZRot(-1, 100, 200, 0, 300, 400, 0);  // nothing changed
    EXPECT_EQ(Slot(0).packet, before + 1);
    engine.OnXYZRot(0, 100, 200, 0, 300, 401, 0);
    EXPECT_EQ(Slot(0).packet, before + 2);

    // An ID outside -1..3 and a disarmed engine write nothing.
    PadSlot slots[4];
    for (int i = 0; i < 4; ++i) slots[i] = Slot(i);
    engine.OnXYZRot(4, 9, 9, 9, 9, 9, 9);
    engine.OnXYZRot(-2, 9, 9, 9, 9, 9, 9);
    engine.ReleaseAll();
    engine.OnXYZRot(0, 9, 9, 9, 9, 9, 9);
    engine.OnSliderTrigger(1, 500, 500);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slot(i).packet, slots[i].packet);
        EXPECT_EQ(Slot(i).thumbLX, slots[i].thumbLX);
        EXPECT_EQ(Slot(i).triggerL, slots[i].triggerL);
    }
}

}  // namespace
