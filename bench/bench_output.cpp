// Cost of one output tick with 1, 16 and 64 queued actions (keys and mouse
// mixed, all timing modes), injection recorded into a preallocated buffer;
// and, with the worker thread running on the real clock, how long a new key
// action takes from the call that queues it to its press, per poll period.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "output/OrvKeyMse.h"
#include "BenchClock.h"
#include "BenchFigure.h"
#include "BenchPeriods.h"

namespace {
// Clock advanced by hand, SendInput copied into a fixed ring.
class BenchSystem final : public OutputSystem {
public:
    uint32_t now = 0;
    uint32_t Now() override { return now; }
    UINT Send(UINT count, INPUT* inputs, int) override {
        for (UINT i = 0; i < count; ++i) ring[next++ % kRing] = inputs[i];
        return count;
    }
    BOOL CursorPos(POINT* p) override {
        p->x = 400;
        p->y = 300;
        return TRUE;
    }
    int Metric(int) override { return 1920; }
    LPARAM ExtraInfo() override { return 0; }
    unsigned long next = 0;

private:
    static constexpr unsigned kRing = 4096;
    INPUT ring[kRing];
};

class NoReports final : public OutputReportTarget {
public:
    void ReportOutput(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      const uint8_t*, int32_t) override {}
};

void Queue(OrvKeyMse& out, const char* owners, int count) {
    for (int i = 0; i < count; ++i) {
        const void* owner = owners + i;
        const bool toggle = i % 4 == 1, repeat = i % 4 == 2;
        const int32_t duty = i % 4 == 3 ? 400 : -1;
        if (i % 2 == 0) {
            const uint8_t keys[4] = {static_cast<uint8_t>(VK_SHIFT + i % 3), static_cast<uint8_t>('A' + i % 26), 0, 0};
            out.PlayKeys(owner, keys, repeat, toggle, false, duty, 100, 60);
        } else {
            const bool buttons[5] = {i % 3 == 0, false, i % 3 == 1, false, false};
            out.PlayMouse(owner, 2000 + i, -1500, buttons, -1, -1, 0, i % 5 == 0 ? 800 : 0, repeat,
                          toggle, false, duty, false, false, 100, 60);
        }
    }
}

template <class Fn>
double MedianNs(int iterations, Fn fn) {
    std::vector<double> runs;
    for (int r = 0; r < 9; ++r) {
        double start = NowUs();
        for (int i = 0; i < iterations; ++i) fn();
        runs.push_back((NowUs() - start) * 1000.0 / iterations);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double TickNs(int actionCount) {
    BenchSystem system;
    NoReports reports;
    OrvKeyMse out(&reports, system);
    out.SetPreview(false);
    out.SetWindowRect(0, 0, 1920, 1080);
    static char owners[64];
    Queue(out, owners, actionCount);
    return MedianNs(20000, [&] {
        system.now += 5;
        out.Tick();
    });
}
// The real clock; the moment a watched key goes down, on the benchmark's
// counter.
class PressStampSystem final : public OutputSystem {
public:
    explicit PressStampSystem(uint8_t watched) : watched(watched) {}
    uint32_t Now() override { return timeGetTime(); }
    UINT Send(UINT count, INPUT* inputs, int) override {
        for (UINT i = 0; i < count; ++i) {
            const KEYBDINPUT& k = inputs[i].ki;
            if (inputs[i].type == INPUT_KEYBOARD && k.wVk == watched && !(k.dwFlags & KEYEVENTF_KEYUP))
                downAtUs.store(NowUs());
        }
        return count;
    }
    BOOL CursorPos(POINT* p) override {
        p->x = p->y = 0;
        return TRUE;
    }
    int Metric(int) override { return 1920; }
    LPARAM ExtraInfo() override { return 0; }

    const uint8_t watched;
    std::atomic<double> downAtUs{-1};
};

template <class Pred>
bool WaitMs(Pred pred, double limitMs) {
    const double start = NowUs();
    while (!pred()) {
        if (NowUs() - start > limitMs * 1000) return false;
        Sleep(0);
    }
    return true;
}

struct PressLatency {
    std::vector<double> ms;
    int lost = 0;  // presses that never came
};

// A worker kept ticking by a held key; a second key queued `samples` times,
// off the 5 ms tick grid by a varying amount, each time stopped again once
// pressed. Below the default poll period the queuing call wakes the worker
// (the press takes a thread switch); on it the press waits for the next
// tick (half a tick on the median).
PressLatency NewPressLatency(int periodMs, int samples) {
    PressLatency result;
    PressStampSystem system('K');
    NoReports reports;
    OrvKeyMse out(&reports, system);
    if (!out.Start()) {
        result.lost = samples;
        return result;
    }
    out.SetPreview(false);
    out.SetPollPeriod(static_cast<uint32_t>(periodMs));
    static char owners[2];
    const uint8_t held[4] = {'H', 0, 0, 0}, key[4] = {'K', 0, 0, 0};
    out.PlayKeys(&owners[0], held, false, false, false, -1, 0, 100);
    for (int i = 0; i < samples; ++i) {
        Sleep(1 + i % 4);
        system.downAtUs.store(-1);
        const double queuedUs = NowUs();
        out.PlayKeys(&owners[1], key, false, false, false, -1, 0, 100);
        if (WaitMs([&] { return system.downAtUs.load() >= 0; }, 2000))
            result.ms.push_back((system.downAtUs.load() - queuedUs) / 1000.0);
        else
            ++result.lost;
        out.StopAction(&owners[1], false);
        if (!WaitMs([&] { return out.QueuedActions() == 1; }, 2000)) break;
    }
    out.Stop();
    return result;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<int> periods = BenchPeriods(argc, argv);
    if (periods.empty()) return 2;
    // The tick takes the output lock once; its round trip is measured beside
    // it, since under Wine it dominates.
    BaseLocker lock;
    const double lockNs = MedianNs(20000, [&] { lock.Lock(); lock.Unlock(); });
    printf("output benchmarks (median of 9 runs of 20000 ticks)\n");
    printf("  %-34s %10.1f ns\n", "lock + unlock alone", lockNs);
    for (int count : {1, 16, 64}) {
        char label[64];
        snprintf(label, sizeof label, "one tick, %d queued actions", count);
        const double tickNs = TickNs(count);
        printf("  %-34s %10.1f ns  (%.2f x lock + unlock)\n", label, tickNs, tickNs / lockNs);
        snprintf(label, sizeof label, "output tick, %d queued actions", count);
        Figure(label, tickNs / 1000.0, "us");
    }

    constexpr int kRuns = 5, kSamples = 40;
    constexpr double kWokenGoalMs = 0.8;
    bool failed = false;  // a press that never came
    printf("new key action -> press, worker running (median of %d runs of %d presses)\n", kRuns, kSamples);
    for (int periodMs : periods) {
        std::vector<double> medians;
        int lost = 0;
        for (int run = 0; run < kRuns; ++run) {
            const PressLatency r = NewPressLatency(periodMs, kSamples);
            lost += r.lost;
            if (!r.ms.empty()) medians.push_back(Median(r.ms));
        }
        const double p50 = Median(medians);
        printf("  poll %2d ms: p50 %.2f ms (runs %.2f to %.2f), %d lost\n", periodMs, p50,
               medians.empty() ? 0.0 : *std::min_element(medians.begin(), medians.end()),
               medians.empty() ? 0.0 : *std::max_element(medians.begin(), medians.end()), lost);
        const std::string name = AtPeriod("new key action -> press, p50", periodMs);
        // On the default period the press keeps to the tick grid: no goal.
        if (periodMs >= kDefaultPeriodMs) Figure(name.c_str(), p50, "ms");
        else FigureBelow(name.c_str(), p50, "ms", kWokenGoalMs);
        failed = failed || lost > 0;
    }
    return failed ? 1 : 0;
}
