// Costs of the frame's primitives that sit on hot paths: an uncontended lock
// round trip, a wake of a sleeping worker, a log write.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frame/ImplThread.h"
#include "log/BaseLog.h"
#include "BenchClock.h"
#include "BenchFigure.h"

namespace {
template <class Fn>
double MedianNs(int reps, int iterations, Fn fn) {
    std::vector<double> runs;
    for (int r = 0; r < reps; ++r) {
        double start = NowUs();
        for (int i = 0; i < iterations; ++i) fn();
        runs.push_back((NowUs() - start) * 1000.0 / iterations);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

struct Idle {
    void OnThreadEvent() {}
    void OnThreadPeriod() {}
};
}  // namespace

int main() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    BaseLocker lock;
    double lockNs = MedianNs(7, 100000, [&] { lock.Lock(); lock.Unlock(); });

    Idle owner;
    ImplThread<Idle> thread(&owner);
    thread.Start(100);
    double wakeNs = MedianNs(7, 100000, [&] { thread.Wake(); });
    thread.Stop(BaseThread::kNoTimeout);

    BaseLog log;
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wcscat(path, L"orvane_bench.log");
    log.Open(path);
    double logNs = MedianNs(7, 2000, [&] { log.Write(L"value %d", 42); });
    log.Close();
    DeleteFileW(path);

    printf("frame benchmarks (%lu cores, median of 7 runs)\n", info.dwNumberOfProcessors);
    printf("  %-34s %10.1f ns\n", "lock + unlock, uncontended", lockNs);
    printf("  %-34s %10.1f ns\n", "wake of an idle worker", wakeNs);
    printf("  %-34s %10.1f ns\n", "log write (memory only)", logNs);
    Figure("lock + unlock, uncontended", lockNs, "ns");
    return 0;
}
