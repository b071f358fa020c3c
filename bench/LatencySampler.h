#pragma once
// Latency of one controller button to where it shows up: the virtual
// controller changes the button at a stamped moment, a helper process
// stamps the moment the change reached it, on the same counter. Presses and
// releases alternate; the pause before each change is random, so the
// changes fall at every phase of the engine's poll grid and output tick.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "BenchPeriods.h"
#include "E2EBench.h"
#include "VJoyDriver.h"
#include "support/OrvaneHost.h"

struct LatencyRun {
    std::vector<double> press, release, all;  // milliseconds
    int lost = 0;                             // changes that never arrived
};

inline void WaitUntil(long long at) {
    for (;;) {
        long long left = at - Counter();
        if (left <= 0) return;
        if (CounterMs(left) > 1.5) Sleep(1);
        else YieldProcessor();
    }
}

// `Arrived(down, line)`: whether a new record line shows that change.
// The first `warmup` changes only prove the path works and are not counted.
template <class Arrived>
LatencyRun SampleLatency(VJoyDriver& driver, int button, RecordTail& tail, int samples, unsigned seed,
                         Arrived arrived, int warmup = 2, double maxGapMs = 30.0) {
    LatencyRun run;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> gap(0.0, maxGapMs);
    tail.Next();  // whatever came before
    bool down = false;
    for (int i = 0; i < warmup + samples; ++i) {
        down = !down;
        WaitUntil(Counter() + MsCounter(gap(rng)));
        driver.SetButton(0, button, down);
        const long long changed = Counter();
        // The first changes may wait for the engine to settle.
        const double limitMs = i < warmup ? 10000.0 : 2000.0;
        long long stamp = -1;
        while (stamp < 0 && CounterMs(Counter() - changed) < limitMs) {
            for (const RecordLine& line : tail.Next())
                if (stamp < 0 && arrived(down, line)) stamp = StampOf(line);
            if (stamp < 0) Sleep(1);
        }
        if (i < warmup) continue;
        if (stamp < 0) {
            ++run.lost;
            continue;
        }
        const double ms = CounterMs(stamp - changed);
        (down ? run.press : run.release).push_back(ms);
        run.all.push_back(ms);
    }
    if (down) driver.SetButton(0, button, false);
    return run;
}

inline void PrintDistribution(const char* name, const std::vector<double>& samples) {
    Distribution d = Describe(samples);
    printf("  %-8s n=%4u  mean %5.1f  p50 %5.1f  p99 %5.1f  max %5.1f ms\n", name,
           static_cast<unsigned>(d.count), d.mean, d.p50, d.p99, d.max);
}

// The medians over the runs of a latency benchmark; `run(index, out)` sets up
// one run afresh and samples it, false when the path could not be set up.
struct LatencySummary {
    double p50 = 0, p99 = 0, max = 0;
    int lost = 0;
};

// A latency figure's goal: its text and the range that meets it (the upper
// bound included unless `below`); no text, no goal.
struct LatencyGoal {
    const char* text = nullptr;
    double low = 0, high = 0;
    bool below = false;
};
struct LatencyGoals {
    LatencyGoal p50, p99, max;
};

// The p50, p99 and maximum of one period as table lines, with the goals
// given for that period; a goal is met only if no change was lost.
inline void PrintLatency(const char* what, int periodMs, const LatencySummary& m, const LatencyGoals& goals) {
    const bool whole = m.lost == 0;
    auto one = [&](const char* figure, double value, const LatencyGoal& g) {
        const std::string name = AtPeriod((std::string(what) + " " + figure).c_str(), periodMs);
        if (!g.text) return Figure(name, Ms(value));
        const bool inRange = value >= g.low && (g.below ? value < g.high : value <= g.high);
        Figure(name, Ms(value), g.text, inRange && whole);
    };
    one("p50", m.p50, goals.p50);
    one("p99", m.p99, goals.p99);
    one("max", m.max, goals.max);
    if (!whole) printf("poll %d ms: %d changes never arrived\n", periodMs, m.lost);
}

// A program's goals: at the default period the grid's figures, which bound a
// pad that is polled (a pad that signals its changes is read at once, so
// they are upper bounds), and the low-latency goals at 1 ms.
struct PeriodGoals {
    const char* designAt15;  // "mean ~10 ms, worst ~20 ms"
    LatencyGoals at15, at1;
};

inline void PrintLatencyAtPeriod(const char* what, int periodMs, const LatencySummary& m, const PeriodGoals& g) {
    if (periodMs == kDefaultPeriodMs)
        printf("design at 15 ms: %s for a pad polled on the grid; a pad that signals its changes is read at once\n",
               g.designAt15);
    PrintLatency(what, periodMs, m, periodMs == kDefaultPeriodMs ? g.at15 : periodMs == 1 ? g.at1 : LatencyGoals{});
}

template <class Run>
bool RunLatency(int runs, Run run, LatencySummary& summary) {
    std::vector<double> p50s, p99s, maxes;
    for (int index = 0; index < runs; ++index) {
        LatencyRun r;
        if (!run(index, r)) return false;
        if (r.lost)
            printf("run %d: %d changes never arrived\n", index, r.lost);
        else
            printf("run %d:\n", index);
        PrintDistribution("press", r.press);
        PrintDistribution("release", r.release);
        PrintDistribution("all", r.all);
        Distribution d = Describe(r.all);
        p50s.push_back(d.p50);
        p99s.push_back(d.p99);
        maxes.push_back(d.max);
        summary.lost += r.lost;
    }
    summary.p50 = MedianOf(p50s);
    summary.p99 = MedianOf(p99s);
    summary.max = MedianOf(maxes);
    printf("median of %d runs: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", runs, summary.p50, summary.p99, summary.max);
    return true;
}

// One run through a freshly started engine polling every `periodMs`, with the
// profile `build` makes, sampled from the record at `record`; false when the
// path could not be set up.
template <class Arrived>
bool SampleThroughEngine(VJoyDriver& driver, int run, int periodMs, const std::wstring& record,
                         bool (*build)(OrvaneHost&), int button, int samples, unsigned seed, Arrived arrived,
                         LatencyRun& out) {
    auto host = std::make_unique<OrvaneHost>();
    if (!host->Complete() || !host->API_SetPollPeriod(periodMs) || !host->API_BeginOrv()) {
        printf("run %d: the engine did not start\n", run);
        return false;
    }
    bool built = build(*host);
    if (built) {
        RecordTail tail(record);
        out = SampleLatency(driver, button, tail, samples, seed, arrived);
    }
    host->API_EndOrv();
    if (!built) printf("run %d: the profile was not taken\n", run);
    return built;
}
