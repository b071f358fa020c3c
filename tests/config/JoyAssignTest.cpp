// Joystick assignments against scripted controllers: the records, the slot
// of each element code and what reaches the joystick input.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "FakeInput.h"
#include "config/InputSlot.h"
#include "frame/ZeroFilled.h"
#include "main/AssignOps.h"
#include "main/OrvMain.h"
#include "support/WaitFor.h"

TEST(InputSlot, EveryKindOfCode) {
    struct Row { uint32_t code; int32_t slot; };
    const Row rows[] = {
        {0xc011, 0},  {0xc012, 1},  {0xc010, 0},  {0xc013, -1}, {0xc021, 2},  {0xc022, 3},  {0x4031, 4},
        {0x4032, 5},  {0xc041, 6},  {0xc052, 9},  {0x4061, 10}, {0xc071, 12}, {0xc082, 15},
        // Hats: up, down, left, right; diagonals name no single slot.
        {0xd243, 16}, {0xd247, 17}, {0xd249, 18}, {0xd245, 19}, {0xd244, -1}, {0xd246, -1}, {0xd248, -1},
        {0xd24a, -1}, {0xd240, -1}, {0x6253, 20}, {0x6265, 27}, {0x6277, 29},
        // The other two classes of each hat.
        {0xc093, 16}, {0xc0a9, 18}, {0x40b7, 21}, {0x40c5, 23}, {0x40d3, 24}, {0x40e7, 25}, {0x40f9, 30},
        {0x4105, 31},
        // Buttons 1 to 32; 33 and the second family have none.
        {0x10000, 32}, {0x50000, 36}, {0x1f0000, 62}, {0x200000, 63}, {0x210000, -1}, {0x1000000, -1},
        {0x10001, -1}, {0x1c011, -1},
        // Pairs, unknown classes and 0.
        {0xd213, -1}, {0xd220, -1}, {0xc0b1, -1}, {0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.code);
        EXPECT_EQ(InputSlot(r.code), r.slot);
    }
}

namespace {
struct EngineEvents : EngineEventSink {
    struct Axes { int32_t joyId, x, y, rx; };
    struct Pair { int32_t joyId, x0, y0, x1, y1; };
    std::mutex m;
    std::vector<Axes> axes;
    std::vector<Pair> pairs;
    void EngineXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t, int32_t rx, int32_t, int32_t) override {
        std::lock_guard<std::mutex> g(m);
        axes.push_back({joyId, x, y, rx});
    }
    void EnginePair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, int32_t, int32_t,
                    int32_t) override {
        std::lock_guard<std::mutex> g(m);
        pairs.push_back({joyId, x0, y0, x1, y1});
    }
    void EngineSliderTrigger(int32_t, int32_t, int32_t) override {}
    void EnginePov(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EngineButton(int32_t, uint32_t, const uint8_t*, const int32_t*) override {}

    template <class Pred>
    bool SawAxes(Pred pred) {
        std::lock_guard<std::mutex> g(m);
        for (const Axes& a : axes)
            if (pred(a)) return true;
        return false;
    }
    template <class Pred>
    bool SawPair(Pred pred) {
        std::lock_guard<std::mutex> g(m);
        for (const Pair& p : pairs)
            if (pred(p)) return true;
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m);
        axes.clear();
        pairs.clear();
    }
};

class JoyAssign : public testing::Test {
protected:
    void Begin() {
        engine = MakeZeroFilled<OrvMain>(world.System());
        engine->engineSink = &events;
        ASSERT_TRUE(engine->Begin());
    }
    void TearDown() override {
        if (engine) engine->End();
    }
    // The pump thread polls once per 15 ms step of the fake clock.
    void Poll(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.now += 15;
    }
    JoyAssignment& Record(int i) { return *engine->config.joyAssignments[static_cast<size_t>(i)]; }
    DIJOYSTATE& State(int i = 0) { return world.controllers[static_cast<size_t>(i)].script.state; }

    FakeWorld world;
    EngineEvents events;
    ZeroFilledPtr<OrvMain> engine;
};
}  // namespace

TEST_F(JoyAssign, OneDefaultRecordPerEnumeratedDevice) {
    FakeController& pad = world.AddController(L"Pad", 0x028E045E);
    world.wmiXInputProducts.push_back(pad.instance.guidProduct);
    world.AddController(L"Stick", 0x00110022).script.setDataFormat = DIERR_GENERIC;  // listed, not opened
    Begin();
    ASSERT_EQ(engine->config.joyAssignments.size(), 2u);
    const wchar_t* names[] = {L"Pad", L"Stick"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const JoyAssignment& r = Record(i);
        EXPECT_EQ(r.productName, names[i]);
        EXPECT_EQ(r.productGuid.size(), 38u);
        std::wstring name, guid;
        ASSERT_TRUE(engine->joyInput.GetDeviceInfo(i, name, guid));
        EXPECT_EQ(r.productGuid, guid);
        EXPECT_EQ(r.attached, 1);
        EXPECT_EQ(r.isXInput, i == 0 ? 1 : 0);
        EXPECT_EQ(r.joyId, -1);
        EXPECT_EQ(r.deadZone, 1);
        EXPECT_EQ(r.saturation, 99);
        EXPECT_EQ(r.scale, 100);
        EXPECT_EQ(r.rotation0, 0);
        EXPECT_EQ(r.rotation1, 0);
        EXPECT_TRUE(r.remaps.empty());
        EXPECT_TRUE(r.pairSources.empty());
    }
    // The record exists, the joystick does not: the input rejects it.
    EXPECT_EQ(configops::SetAssignJoyLimit(*engine, 1, 3, 1, 99, 100, 0, 0), 0);
    EXPECT_EQ(Record(1).joyId, 3);  // the record keeps what the host set
    EXPECT_EQ(configops::SetAssignJoyLimit(*engine, 0, 2, 5, 90, 150, 10, 20), 1);
    EXPECT_EQ(Record(0).scale, 150);
    EXPECT_EQ(Record(0).rotation1, 20);
    EXPECT_EQ(configops::SetAssignJoyLimit(*engine, 2, 0, 1, 99, 100, 0, 0), 0);
    EXPECT_EQ(configops::SetAssignJoyLimit(*engine, -1, 0, 1, 99, 100, 0, 0), 0);
}

TEST_F(JoyAssign, RemapTakesXFromRxAndReplacesItsEntry) {
    world.AddController(L"Stick", 0x00110022);
    Begin();
    ASSERT_EQ(configops::SetAssignJoyLimit(*engine, 0, 2, 1, 99, 100, 0, 0), 1);
    engine->joyInput.SetInputParams(0, 0, 0, 100, 100, 0, 0);
    EXPECT_EQ(configops::UpdateAssignJoyFunc(*engine, 0, 0xc011, 0xc041), 1);
    EXPECT_EQ(configops::UpdateAssignJoyFunc(*engine, 0, 0xc011, 0xc021), 1);
    EXPECT_EQ(configops::UpdateAssignJoyFunc(*engine, 0, 0xc011, 0xc041), 1);
    ASSERT_EQ(Record(0).remaps.size(), 1u);
    EXPECT_EQ(Record(0).remaps[0]->sourceCode, 0xc041u);
    State().lRx = 128;
    Poll();
    ASSERT_TRUE(WaitFor([&] { return events.SawAxes([](auto& a) { return a.joyId == 2 && a.x == 502 && a.rx == 502; }); }));

    // A pair code names no slot: stored, rejected, the input unchanged.
    EXPECT_EQ(configops::UpdateAssignJoyFunc(*engine, 0, 0xd213, 0xc041), 0);
    EXPECT_EQ(Record(0).remaps.size(), 2u);
    EXPECT_EQ(Record(0).remaps[1]->logicalCode, 0xd213u);

    // Clearing lets X read itself again.
    EXPECT_EQ(configops::ClearAssignJoyFunc(*engine, 0), 1);
    EXPECT_TRUE(Record(0).remaps.empty());
    events.Clear();
    State().lRx = 255;
    Poll();
    ASSERT_TRUE(WaitFor([&] { return events.SawAxes([](auto& a) { return a.rx == 1000; }); }));
    EXPECT_FALSE(events.SawAxes([](auto& a) { return a.x != 0; }));
}

TEST_F(JoyAssign, PairSourcesMakePairOneReadXAndY) {
    world.AddController(L"Stick", 0x00110022);
    Begin();
    ASSERT_EQ(configops::SetAssignJoyLimit(*engine, 0, 1, 1, 99, 100, 0, 0), 1);
    engine->joyInput.SetInputParams(0, 0, 0, 100, 100, 0, 0);
    EXPECT_EQ(configops::UpdateAssignJoyPair(*engine, 0, 0xd220, 0xc011, 0xc021), 1);
    EXPECT_EQ(configops::UpdateAssignJoyPair(*engine, 0, 0xd230, 0xc011, 0xc021), 0);  // no such pair
    EXPECT_EQ(configops::UpdateAssignJoyPair(*engine, 0, 0xd210, 0xc011, 0xd213), 0);  // no slot
    ASSERT_EQ(Record(0).pairSources.size(), 3u);
    EXPECT_EQ(Record(0).pairSources[0]->pair, 0xd220u);
    EXPECT_EQ(Record(0).pairSources[0]->ySource, 0xc021u);
    State().lX = 255;
    State().lY = -128;
    Poll();
    ASSERT_TRUE(WaitFor([&] {
        return events.SawPair([](auto& p) { return p.x1 == 1000 && p.y1 == -502 && p.x0 == 1000 && p.y0 == -502; });
    }));
    EXPECT_EQ(configops::ClearAssignJoyPair(*engine, 0), 1);
    EXPECT_TRUE(Record(0).pairSources.empty());
    events.Clear();
    // Pair 1 x reads Ry again.
    State().lRy = 255;
    Poll();
    ASSERT_TRUE(WaitFor([&] { return events.SawPair([](auto& p) { return p.x1 == 1000; }); }));
    EXPECT_TRUE(events.SawPair([](auto& p) { return p.x0 == 1000 && p.y0 == -502; }));
}

TEST_F(JoyAssign, ClearAllDataResetsTheRecordsNotTheInputsLimits) {
    world.AddController(L"Stick", 0x00110022);
    Begin();
    ASSERT_EQ(configops::SetAssignJoyLimit(*engine, 0, 2, 1, 99, 100, 0, 0), 1);
    engine->joyInput.SetInputParams(0, 0, 0, 100, 100, 0, 0);
    ASSERT_EQ(configops::UpdateAssignJoyFunc(*engine, 0, 0xc011, 0xc041), 1);
    ASSERT_EQ(configops::UpdateAssignJoyPair(*engine, 0, 0xd210, 0xc041, 0xc051), 1);
    EXPECT_TRUE(engine->ClearAllData());
    const JoyAssignment& r = Record(0);
    EXPECT_EQ(r.joyId, -1);
    EXPECT_EQ(r.scale, 100);
    EXPECT_TRUE(r.remaps.empty());
    EXPECT_TRUE(r.pairSources.empty());
    // The input keeps ID 2, but X reads itself again.
    State().lRx = 128;
    Poll();
    ASSERT_TRUE(WaitFor([&] { return events.SawAxes([](auto& a) { return a.rx == 502; }); }));
    EXPECT_TRUE(events.SawAxes([](auto& a) { return a.joyId == 2 && a.x == 0; }));
}

TEST_F(JoyAssign, RestartRecreatesTheRecordsWithDefaults) {
    world.AddController(L"Stick", 0x00110022);
    Begin();
    ASSERT_EQ(configops::SetAssignJoyLimit(*engine, 0, 2, 1, 99, 100, 0, 0), 1);
    ASSERT_EQ(configops::UpdateAssignJoyFunc(*engine, 0, 0xc011, 0xc041), 1);
    world.AddController(L"Second", 0x00330044);
    engine->RestartJoystick();
    ASSERT_EQ(engine->config.joyAssignments.size(), 2u);
    EXPECT_EQ(Record(0).joyId, -1);
    EXPECT_TRUE(Record(0).remaps.empty());
    EXPECT_EQ(Record(1).productName, L"Second");
    engine->End();
    EXPECT_TRUE(engine->config.joyAssignments.empty());
}
