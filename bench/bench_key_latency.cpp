// End-to-end key latency: a virtual controller button bound to a key, from
// the moment the controller changes to the WM_KEYDOWN (or WM_KEYUP) in the
// target window in front, through the shipped OrvaneRun.dll loaded as a host
// loads it. A press waits for the next 15 ms poll and then for the next 5 ms
// output tick: about 10 ms on average, about 20 ms at worst. A release wakes
// the output at once and waits for the poll only.
//
// Several runs (engine started afresh, a new target window), each of
// 1000 samples; the figures are the medians over the runs.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
bool Run(VJoyDriver& driver, int run, LatencyRun& out) {
    TargetSession target;
    if (!target.Start(600)) {
        printf("run %d: the target window did not come up in front\n", run);
        return false;
    }
    return SampleThroughEngine(driver, run, target.RecordPath(), BuildProfile, kButton, kSamples,
                               1000u + static_cast<unsigned>(run), KeyArrived, out);
}
}  // namespace

int main() {
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(1) || !driver.Centre(0)) {
        printf("the virtual controller did not open\n");
        return 1;
    }
    printf("key latency: button %d -> key %c at the target window, %d runs of %d samples\n", kButton, kKey, kRuns,
           kSamples);
    LatencySummary m;
    if (!RunLatency(kRuns, [&](int run, LatencyRun& r) { return Run(driver, run, r); }, m)) return 1;
    printf("design: mean ~10 ms, worst ~20 ms\n");
    const double p50 = m.p50, p99 = m.p99, max = m.max;
    const int lost = m.lost;
    Figure("key latency p50", Ms(p50).c_str(), "10 +- 2 ms", p50 >= 8.0 && p50 <= 12.0 && lost == 0);
    Figure("key latency p99", Ms(p99).c_str(), "< 22 ms", p99 < 22.0 && lost == 0);
    Figure("key latency max", Ms(max).c_str(), "<= 20 ms (design worst)", max <= 20.0 && lost == 0);
    return 0;
}
