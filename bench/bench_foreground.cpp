// Foreground change to preview: the host's own main window comes to the
// front (from another program) and the engine stops injecting. Measured from
// the host's SetForegroundWindow to the output's preview flag, on the engine
// object with its real threads and a front app in a process of its own.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchClock.h"
#include "BenchFigure.h"
#include "main/OrvMain.h"
#include "watch/FrontWindows.h"

namespace {
constexpr int kRounds = 40;

// Waits, handling this thread's messages, until `done` holds; the elapsed
// microseconds from `startUs`, or a negative value after two seconds.
template <class Pred>
double Until(double startUs, Pred done) {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return NowUs() - startUs;
        if (NowUs() - startUs > 2e6) return -1;
        Sleep(0);
    }
}
}  // namespace

int main() {
    HostWindow host({10, 10, 210, 110});
    FrontApp other(L"test_front_a.exe", {300, 100, 600, 300});
    if (!host.Window() || !other.Window()) {
        std::printf("the windows did not come up\n");
        return 1;
    }
    OrvMain engine;
    if (!engine.Begin()) {
        std::printf("the engine did not start\n");
        return 1;
    }
    engine.SetMainWindow(host.Window());
    std::vector<double> onMs;
    int lost = 0;
    for (int round = 0; round < kRounds && lost < 10; ++round) {
        if (!other.Front() || Until(NowUs(), [&] { return !engine.keyMse.IsPreview(); }) < 0) {
            ++lost;
            continue;
        }
        // Off the pump's and the watcher's grids.
        Sleep(7 * round % 23);
        const double start = NowUs();
        SetForegroundWindow(host.Window());
        if (GetForegroundWindow() != host.Window()) {
            ++lost;
            continue;
        }
        const double us = Until(start, [&] { return engine.keyMse.IsPreview(); });
        if (us < 0) {
            ++lost;
            continue;
        }
        onMs.push_back(us / 1000.0);
    }
    engine.End();
    if (onMs.size() < kRounds / 2) {
        std::printf("too few rounds came through (%zu)\n", onMs.size());
        return 1;
    }
    std::sort(onMs.begin(), onMs.end());
    const double p90 = onMs[onMs.size() * 9 / 10];
    std::printf("foreground change -> preview on over %zu rounds: p50 %.2f ms, p90 %.2f ms, max %.2f ms\n",
                onMs.size(), Median(onMs), p90, onMs.back());
    // One pump step (15 ms) finds the change at worst, and the watcher's look
    // follows at once; without the looks it was the 500 ms period.
    FigureAtMost("foreground change -> preview on, p50", Median(onMs), "ms", 20.0);
    FigureAtMost("foreground change -> preview on, p90", p90, "ms", 30.0);
    Figure("foreground change -> preview on, max", onMs.back(), "ms");
    return 0;
}
