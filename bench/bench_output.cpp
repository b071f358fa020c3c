// Cost of one output tick with 1, 16 and 64 queued actions (keys and mouse
// mixed, all timing modes), injection recorded into a preallocated buffer.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "output/OrvKeyMse.h"
#include "BenchClock.h"
#include "BenchFigure.h"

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
}  // namespace

int main() {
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
    return 0;
}
