#pragma once
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OutputFakes.h"
#include "output/OrvKeyMse.h"

using KeyChord = std::array<uint8_t, 4>;

// Arguments of one PlayMouse call, with the engine's neutral defaults.
struct MouseArgs {
    int32_t speedX = 0, speedY = 0;
    std::array<bool, 5> buttons{};
    int32_t absX = -1, absY = -1;
    int32_t hWheel = 0, vWheel = 0;
    bool repeat = false, toggle = false, tap = false;
    int32_t duty = -1;
    bool confine = false, centre = false;
    uint32_t delayMs = 0, periodMs = 100;
};

// Output driven tick by tick on the test's thread with a fake clock; the
// worker thread is never started. Preview is switched off so every event is
// recorded.
class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override { out->SetPreview(false); }

    // Distinct owner identities.
    const void* Owner(int i) const { return &owners[i]; }

    bool Keys(int owner, KeyChord keys, bool repeat = false, bool toggle = false, bool tap = false,
              int32_t duty = -1, uint32_t delayMs = 0, uint32_t periodMs = 100) {
        return out->PlayKeys(Owner(owner), keys.data(), repeat, toggle, tap, duty, delayMs, periodMs);
    }
    bool Mouse(int owner, const MouseArgs& m) {
        return out->PlayMouse(Owner(owner), m.speedX, m.speedY, m.buttons.data(), m.absX, m.absY,
                              m.hWheel, m.vWheel, m.repeat, m.toggle, m.tap, m.duty, m.confine,
                              m.centre, m.delayMs, m.periodMs);
    }

    // Advances the clock and runs one tick; the calls it made, described.
    std::vector<std::string> Step(uint32_t ms = 5) {
        size_t before = sys.CallCount();
        sys.now += ms;
        out->Tick();
        return Since(before);
    }
    std::vector<std::string> Since(size_t before) {
        std::vector<std::string> described;
        auto calls = sys.Calls();
        for (size_t i = before; i < calls.size(); ++i) described.push_back(Describe(calls[i]));
        return described;
    }
    // Ticks every 5 ms until `untilMs` after `startTime`; each call made, with
    // the clock time relative to startTime.
    std::vector<std::pair<uint32_t, std::string>> RunUntil(uint32_t startTime, uint32_t untilMs) {
        std::vector<std::pair<uint32_t, std::string>> events;
        while (sys.now - startTime < untilMs) {
            for (const std::string& call : Step()) events.emplace_back(sys.now - startTime, call);
        }
        return events;
    }

    FakeOutputSystem sys;
    FakeReportTarget target;
    std::unique_ptr<OrvKeyMse> out = std::make_unique<OrvKeyMse>(&target, sys);

private:
    char owners[16] = {};
};

using Events = std::vector<std::pair<uint32_t, std::string>>;
using Calls = std::vector<std::string>;
