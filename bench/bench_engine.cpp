// Cost of the engine's event entries (OnButton, OnPair, OnXYZRot) against a
// profile of 200 functions over 4 pages, of one engine tick with 32 active
// functions, and of a whole poll of four moving joysticks whose events the
// engine evaluates. Output calls end in a host that only counts them.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchClock.h"
#include "BenchFigure.h"
#include "MovingSticks.h"
#include "config/Records.h"
#include "engine/EngineHost.h"
#include "engine/RunProfile.h"

namespace {

class CountingHost final : public EngineHost {
public:
    bool PlayKeys(const void*, const uint8_t*, bool, bool, bool, int32_t, uint32_t, uint32_t) override {
        ++calls;
        return true;
    }
    bool PlayMouse(const void*, int32_t, int32_t, const bool*, int32_t, int32_t, int32_t, int32_t, bool, bool, bool,
                   int32_t, bool, bool, uint32_t, uint32_t) override {
        ++calls;
        return true;
    }
    bool StopAction(const void*, bool) override {
        ++calls;
        return true;
    }
    bool PlayProfileSound(int) override { return true; }
    bool LaunchProgram(uint32_t) override { return true; }
    void NotifyPage(Profile*, Page*) override {}
    unsigned long calls = 0;
};

DWORD g_now = 1000;
DWORD WINAPI BenchClock() { return g_now; }

Function& AddFunction(Page& page, uint32_t trigger, uint32_t action, uint32_t key) {
    auto f = std::make_unique<Function>();
    f->page = &page;
    f->SetTrigger(trigger);
    f->SetAction(action);
    const uint32_t keys[3] = {key, key + 1, key + 2};
    f->StoreKeySets(keys);
    page.functions.push_back(std::move(f));
    return *page.functions.back();
}

// Four pages of 50 functions: 32 on buttons 1-8 (four each, with hold,
// threshold and cycle selects), 18 on axes, pair 1 and hat 0 directions.
std::unique_ptr<Profile> BuildProfile() {
    auto profile = std::make_unique<Profile>();
    for (int p = 0; p < 4; ++p) {
        auto page = std::make_unique<Page>();
        page->profile = profile.get();
        page->name = L"page" + std::to_wstring(p);
        // Pair 1 as directions, pair 0 as axes; hold 300 ms, threshold 500.
        page->SetWords(PageWords{static_cast<uint32_t>(-1), 0, (1u << 24) | 90 | (45u << 8), 1, 300, 50, 0});
        const uint32_t actions[4] = {1, 1 | (1u << 12), 1 | (1u << 14), 1 | (1u << 18)};
        for (uint32_t b = 1; b <= 8; ++b)
            for (int k = 0; k < 4; ++k) AddFunction(*page, b * 0x10000u, actions[k], 0x41 + b);
        const uint32_t axes[6] = {0xc011, 0xc012, 0xc021, 0xc022, 0x4031, 0x4061};
        for (uint32_t code : axes) AddFunction(*page, code, 1 | (1u << 14), 0x30);
        for (uint32_t sub = 3; sub <= 10; ++sub) AddFunction(*page, 0xd220 | sub, 1, 0x50);
        for (uint32_t sub = 3; sub <= 6; ++sub) AddFunction(*page, 0xd240 | sub, 1, 0x60);
        profile->pages.push_back(std::move(page));
    }
    return profile;
}

template <class F>
double MedianUs(F&& call, int batches = 41, int perBatch = 500) {
    std::vector<double> samples;
    for (int b = 0; b < batches; ++b) {
        const double start = NowUs();
        for (int i = 0; i < perBatch; ++i) call(i);
        samples.push_back((NowUs() - start) / perBatch);
    }
    return Median(samples);
}

// The joystick front end wired to the engine as the host's OrvMain wires it
// (no preview): each event goes straight into the engine's entry.
class EngineInput final : public BaseJoyInput {
public:
    EngineInput(const JoySystem& system, EngineEventSink& engine) : BaseJoyInput(system), engine_(engine) {}
    ~EngineInput() override { Stop(); }
    void Tick() override {}  // the benchmark polls
    void Step() {
        FakeWorld::Current()->now += kPollPeriodMs;
        BaseJoyInput::Tick();
    }
    void OnXYZRot(int32_t, int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                  int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        engine_.EngineXYZRot(joyId, x, y, z, rx, ry, rz);
    }
    void OnPair(int32_t, int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0, int32_t,
                int32_t length0, int32_t angle1, int32_t, int32_t length1) override {
        engine_.EnginePair(joyId, x0, y0, x1, y1, angle0, length0, angle1, length1);
    }
    void OnSliderTrigger(int32_t, int32_t joyId, int32_t s0, int32_t s1, int32_t, int32_t) override {
        engine_.EngineSliderTrigger(joyId, s0, s1);
    }
    void OnPov(int32_t, int32_t joyId, int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t v0, int32_t v1,
               int32_t v2, int32_t v3) override {
        engine_.EnginePov(joyId, d0, d1, d2, d3, v0, v1, v2, v3);
    }
    void OnButton(int32_t, int32_t joyId, uint32_t mask, const uint8_t* states, const int32_t* presses) override {
        engine_.EngineButton(joyId, mask, states, presses);
    }

private:
    EngineEventSink& engine_;
};

// Four moving joysticks polled into the armed engine: microseconds per poll.
double PollAndEvaluateUs(RunProfile& engine) {
    constexpr int kJoysticks = 4;
    FakeWorld world;
    AddMovingSticks(world, kJoysticks);
    EngineInput input(world.System(), engine);
    if (!input.Start()) {
        std::printf("joystick input did not start\n");
        return -1;
    }
    for (int i = 0; i < kJoysticks; ++i) input.SetJoyLimits(i, i, 1, 99, 100, 15, -15);
    input.SetInputParams(5, 5, 5, 95, 100, 10, 150);
    int step = 0;
    const double us = MedianUs([&](int) {
        MoveSticks(world, step++);
        g_now += BaseJoyInput::kPollPeriodMs;
        input.Step();
    }, 21, 500);
    input.Stop();
    return us;
}

}  // namespace

int main() {
    CountingHost host;
    RunProfile engine(&host);
    engine.SetClock(&BenchClock);
    std::unique_ptr<Profile> profile = BuildProfile();
    if (!engine.Load(profile.get())) {
        std::printf("load failed\n");
        return 1;
    }
    size_t functions = 0;
    for (const auto& p : profile->pages) functions += p->functions.size();

    uint8_t states[32] = {};
    int32_t values[32] = {};
    // Button 1 alternates press and release; 2-4 stay held.
    const double button = MedianUs([&](int i) {
        states[0] = i % 2 ? 1 : 2;
        values[0] = i % 2 ? 0 : 1000;
        for (int b = 1; b < 4; ++b) {
            states[b] = 3;
            values[b] = 1000;
        }
        engine.OnButton(0, 0xE | (i % 2 ? 0u : 1u), states, values);
    });
    // Pair 1 turning round, so directions press and release.
    const double pair = MedianUs([&](int i) {
        const int32_t angle = (i * 37) % 3600 - 1800;
        engine.OnPair(0, 100, 200, 600, -300, 0, 0, 0, angle, 0, 800);
    });
    const double xyz = MedianUs([&](int i) {
        const int32_t x = (i % 21) * 100 - 1000;
        engine.OnXYZRot(0, x, -x, x / 2, 0, 0, -x / 2);
    });

    // 32 active functions: buttons 1-8 pressed and held, axes and pair at rest.
    engine.OnXYZRot(0, 0, 0, 0, 0, 0, 0);
    engine.OnPair(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int b = 0; b < 32; ++b) {
        states[b] = b < 8 ? 2 : 0;
        values[b] = b < 8 ? 1000 : 0;
    }
    engine.OnButton(0, 0xFF, states, values);
    size_t active = 0;
    for (const auto& e : engine.Elements())
        if (const auto* list = e->BoundOn(0))
            for (const auto& b : *list) active += b->active;
    const double tick = MedianUs([&](int) {
        g_now += 100;
        engine.OnTimer();
    });

    // Input and engine together, everything at rest again first.
    engine.ReleaseAll();
    engine.Rearm();
    const double pollAndEvaluate = PollAndEvaluateUs(engine);
    if (pollAndEvaluate < 0) return 1;  // the input needs a display for its window

    // For scale: an entry of the unarmed engine takes the engine lock only.
    engine.ReleaseAll();
    const double lockOnly = MedianUs([&](int i) { engine.OnXYZRot(0, i, 0, 0, 0, 0, 0); });

    std::printf("profile: %u functions on %u pages\n", static_cast<unsigned>(functions),
                static_cast<unsigned>(profile->pages.size()));
    std::printf("OnButton: %.2f us per call (median)\n", button);
    std::printf("OnPair: %.2f us per call (median)\n", pair);
    std::printf("OnXYZRot: %.2f us per call (median)\n", xyz);
    std::printf("tick with %u active functions: %.2f us per call (median)\n", static_cast<unsigned>(active), tick);
    std::printf("unarmed entry (engine lock only): %.2f us per call (median)\n", lockOnly);
    std::printf("poll and evaluate, 4 moving joysticks: %.2f us per poll (median)\n", pollAndEvaluate);
    std::printf("(output calls made: %lu)\n", host.calls);
    Figure("engine OnButton, 200 functions on 4 pages", button, "us");
    Figure("engine OnPair, 200 functions on 4 pages", pair, "us");
    Figure("engine OnXYZRot, 200 functions on 4 pages", xyz, "us");
    Figure("engine tick, 32 active functions", tick, "us");
    FigureBelow("poll and evaluate, 4 moving joysticks", pollAndEvaluate, "us", 20);
    engine.Disarm();
    return 0;
}
