// End-to-end virtual pad latency: a virtual controller button no function
// takes, from the moment the controller changes to the first XInputGetState
// of a game that shows it, through the shipped OrvaneRun.dll (the poll writes
// the pad section) and OrvanePad.dll loaded by the game as xinput1_3.dll. The
// game polls as fast as it can, so its own sampling adds next to nothing.
// A change waits for the next poll only: at the default 15 ms about 7.5 ms
// on average, about 15 ms at worst.
//
// At each poll period (15, 4 and 1 ms, or the one --poll MS names) several
// runs (engine and game started afresh), each of 1000 samples; the figures
// are the medians over the runs.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchPeriods.h"
#include "E2EBench.h"
#include "LatencySampler.h"
#include "VJoyDriver.h"
#include "support/GameSession.h"
#include "support/OrvaneHost.h"

namespace {
constexpr int kRuns = 3;
constexpr int kSamples = 1000;
constexpr int kButton = 1;  // pad button A
constexpr long kButtonBit = 0x1000;

bool BuildProfile(OrvaneHost& host) {
    return host.API_AddProfile(L"bench", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L"") >= 0 &&
           host.API_AddPage(L"bench", L"main", 0, 0, 0, 0, 0, 0, 0) >= 0 && host.API_SetProfile(L"bench");
}

bool PadArrived(bool down, const RecordLine& line) {
    if (line.word != "pad=0" || line.Number("rc") != ERROR_SUCCESS) return false;
    return line.Number("buttons", 16) == (down ? kButtonBit : 0);
}

bool Run(VJoyDriver& driver, int periodMs, int run, LatencyRun& out) {
    GameSession game;
    if (!game.Start(600000, 0)) {
        printf("run %d: the game probe did not load the pad proxy\n", run);
        return false;
    }
    return SampleThroughEngine(driver, run, periodMs, game.RecordPath(), BuildProfile, kButton, kSamples,
                               2000u + 100u * static_cast<unsigned>(periodMs) + static_cast<unsigned>(run), PadArrived,
                               out);
}

const PeriodGoals kGoals = {
    "mean ~7.5 ms, worst ~15 ms",
    {{"<= 9.5 ms (grid mean 7.5 +- 2 ms)", 0, 9.5}, {"< 17 ms", 0, 17.0, true}, {"<= 15 ms (design worst)", 0, 15.0}},
    {{}, {"<= 3 ms", 0, 3.0}, {}},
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
        printf("pad latency, poll %d ms: button %d -> pad 0 A at the game's XInputGetState, %d runs of %d samples\n",
               periodMs, kButton, kRuns, kSamples);
        LatencySummary m;
        if (!RunLatency(kRuns, [&](int run, LatencyRun& r) { return Run(driver, periodMs, run, r); }, m)) return 1;
        PrintLatencyAtPeriod("pad latency", periodMs, m, kGoals);
    }
    return 0;
}
