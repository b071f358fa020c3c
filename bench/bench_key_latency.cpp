// End-to-end key latency: a virtual controller button bound to a key, from
// the moment the controller changes to the WM_KEYDOWN (or WM_KEYUP) in the
// target window in front, through the shipped OrvaneRun.dll loaded as a host
// loads it. At the default 15 ms poll period a press waits for the next poll
// and then for the next 5 ms output tick: about 10 ms on average, about 20 ms
// at worst; a release wakes the output at once and waits for the poll only.
// Below 15 ms a press wakes the output at once too, so both wait for the
// poll alone.
//
// At each poll period (15, 4 and 1 ms, or the one --poll MS names) several
// runs (engine started afresh, a new target window), each of 1000 samples;
// the figures are the medians over the runs.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchPeriods.h"
#include "E2EBench.h"
#include "LatencySampler.h"
#include "VJoyDriver.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"

namespace {
constexpr int kRuns = 3;
constexpr int kSamples = 1000;
constexpr int kButton = 2;
constexpr uint8_t kKey = 'K';

bool BuildProfile(OrvaneHost& host) {
    const int32_t keys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
    return host.API_AddProfile(L"bench", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L"") >= 0 &&
           host.API_AddPage(L"bench", L"main", -1, 0, 0, 0, 0, 0, 0) >= 0 &&
           host.API_AddFunction(L"bench", L"main", static_cast<int32_t>(ORV_BUTTON(kButton)), keys, 0,
                                static_cast<int32_t>(ORV_KEYS(kKey, 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0) >= 0 &&
           host.API_SetProfile(L"bench");
}

bool KeyArrived(bool down, const RecordLine& line) {
    if (line.Number("vk", 16) != kKey) return false;
    return down ? line.word == "keydown" && line.Number("repeat") == 0 : line.word == "keyup";
}

// One run; false when the path could not be set up.
bool Run(VJoyDriver& driver, int periodMs, int run, LatencyRun& out) {
    TargetSession target;
    if (!target.Start(600)) {
        printf("run %d: the target window did not come up in front\n", run);
        return false;
    }
    return SampleThroughEngine(driver, run, periodMs, target.RecordPath(), BuildProfile, kButton, kSamples,
                               1000u + 100u * static_cast<unsigned>(periodMs) + static_cast<unsigned>(run), KeyArrived,
                               out);
}

const PeriodGoals kGoals = {
    "mean ~10 ms, worst ~20 ms",
    {{"<= 12 ms (grid 10 +- 2 ms)", 0, 12.0}, {"< 22 ms", 0, 22.0, true}, {"<= 20 ms (design worst)", 0, 20.0}},
    {{"<= 2 ms", 0, 2.0}, {"<= 5 ms", 0, 5.0}, {}},
};
}  // namespace

int main(int argc, char** argv) {
    const std::vector<int> periods = BenchPeriods(argc, argv);
    if (periods.empty()) return 2;
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(1) || !driver.Centre(0)) {
        printf("the virtual controller did not open\n");
        return 1;
    }
    for (int periodMs : periods) {
        printf("key latency, poll %d ms: button %d -> key %c at the target window, %d runs of %d samples\n",
               periodMs, kButton, kKey, kRuns, kSamples);
        LatencySummary m;
        if (!RunLatency(kRuns, [&](int run, LatencyRun& r) { return Run(driver, periodMs, run, r); }, m)) return 1;
        PrintLatencyAtPeriod("key latency", periodMs, m, kGoals);
    }
    return 0;
}
