// Event entries and ticks allocate nothing once the profile is bound: every
// allocation of this test program is counted while they run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "EngineHarness.h"
#include "support/CountingNew.h"

namespace {

class QuietHost final : public EngineHost {
public:
    bool PlayKeys(const void*, const uint8_t*, bool, bool, bool, int32_t, uint32_t, uint32_t) override {
        return ++calls, true;
    }
    bool PlayMouse(const void*, int32_t, int32_t, const bool*, int32_t, int32_t, int32_t, int32_t, bool, bool, bool,
                   int32_t, bool, bool, uint32_t, uint32_t) override {
        return ++calls, true;
    }
    bool StopAction(const void*, bool) override { return ++calls, true; }
    bool PlayProfileSound(int) override { return true; }
    bool LaunchProgram(uint32_t) override { return true; }
    void NotifyPage(Profile*, Page*) override { ++pages; }
    long calls = 0, pages = 0;
};
}  // namespace


using namespace harness;

TEST(EngineAllocation, EventsAndTicksAllocateNothing) {
    ProfileBuilder build;
    const uint32_t pairOn = PairWord(1, 90, 45);
    Page& p0 = build.AddPage(L"p0", PageWords{static_cast<uint32_t>(-1), 0, pairOn, 1, 200, 50, 0});
    Page& p1 = build.AddPage(L"p1", PageWords{static_cast<uint32_t>(-1), pairOn, 0, 0, 200, 50, 0});
    build.AddKeys(p0, Button(1), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.AddKeys(p1, Button(1), Act::Keys(), {"A"});
    for (Page* page : {&p0, &p1}) {
        build.AddKeys(*page, Button(2), Act::Keys().Hold(SelectFirst), {"a", "b"});
        build.AddKeys(*page, Button(2), Act::Keys().Cycle(SelectFirst), {"c", "d"}, 0, 150);
        build.AddKeys(*page, Button(3), Act::Keys().Modifier(SelectFirst), {"e", "f"}, Links(4));
        build.AddKeys(*page, Button(5), Act::Keys().Special(SpecialPress, 1), {""}, Links(0, 0, 2));
        build.AddKeys(*page, trigger::kAxisX | 1, Act::Keys().Threshold(SelectFirst), {"x", "X"});
        build.AddKeys(*page, trigger::kPair0 | trigger::kRight, Act::Keys(), {"r"});
        build.AddKeys(*page, trigger::kPair1 | trigger::kUp, Act::Keys().Mode(ModeOnRelease), {"u"});
        build.AddKeys(*page, trigger::kHat0 | trigger::kUpRight, Act::Keys().Mode(ModeLatch), {"h"});
        build.AddKeys(*page, trigger::kSlider0 | 1, Act::Keys(), {"s"});
    }
    QuietHost host;
    RunProfile engine(&host);
    engine.SetClock(&FakeClock);
    ASSERT_TRUE(engine.Load(build.profile.get()));

    uint8_t states[32] = {};
    int32_t values[32] = {};
    g_counting = true;
    for (int i = 0; i < 400; ++i) {
        for (int b = 0; b < 6; ++b) {
            const bool down = ((i + b) / (b + 2)) % 2 == 0;
            const bool was = states[b] == 2 || states[b] == 3;
            states[b] = static_cast<uint8_t>(down ? (was ? 3 : 2) : (was ? 1 : 0));
            values[b] = down ? 1000 : 0;
        }
        engine.OnButton(0, 0x3F, states, values);
        engine.OnXYZRot(0, (i % 11) * 100, 0, 0, 0, 0, 0);
        engine.OnPair(0, 500, 0, 0, -500, (i * 97) % 3600 - 1800, 0, 600, -900, 0, i % 3 ? 700 : 0);
        engine.OnPov(0, i % 4 ? 9u : 0u, 0, 0, 0, 1000, 0, 0, 0);
        engine.OnSliderTrigger(0, (i % 5) * 200 - 400, 0);
        FakeNow() += 100;
        engine.OnTimer();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(host.calls, 100);  // the functions did fire
    EXPECT_GT(host.pages, 10);   // and the page did switch
    engine.Disarm();
}
