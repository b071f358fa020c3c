#pragma once
// Latency of one controller button to where it shows up: the virtual
// controller changes the button at a stamped moment, a helper process
// stamps the moment the change reached it, on the same counter. Presses and
// releases alternate; the pause before each change is random, so the
// changes fall at every phase of the engine's poll grid and output tick.
#include <windows.h>

#include <cstdio>
#include <random>
#include <vector>

#include "E2EBench.h"
#include "VJoyDriver.h"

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
