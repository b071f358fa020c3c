// Idle cost of the engine in its host, at each poll period (15, 4 and 1 ms,
// or the one --poll MS names): the CPU time the host process spends
// (GetProcessTimes, every thread) over 10 seconds with one virtual
// controller at rest, as a share of one core, the wakeups per second of its
// threads, and its working set after Begin (IdleHost.h measures).
//
// Two cases at each period. The virtual controller as it comes: a
// DirectInput device that signals its changes where the double supports it,
// so at rest it costs no poll between the engine's own grid passes. And the
// same controller with its notification switched off (ORVANE_VJOY_NO_NOTIFY
// in the host's environment), which the engine can only poll on the grid:
// what an XInput pad costs, since XInput has no change notification. Wine
// offers no connected XInput pad to the engine here (its XInput finds no
// controller), so an XInput slot itself cannot be opened; the grid-polled
// DirectInput pad stands in for it, less the cost of the XInputGetState call,
// which is printed among the idle parts.
//
// Every measurement is a fresh host process (this program started again
// with --run), so each working set starts from nothing loaded.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "BenchPeriods.h"
#include "E2EBench.h"
#include "IdleHost.h"
#include "IdleParts.h"
#include "support/ChildProcess.h"

namespace {
constexpr double kCpuGoalPercent = 1.0;
constexpr double kMemoryGoalMiB = 8.0;
constexpr double kWakeupGoal = 100.0;
// Wakeup counts of two 10 s runs differ by a few per cent with nothing changed.
constexpr double kWakeupNoise = 1.1;

const wchar_t kNoNotify[] = L"ORVANE_VJOY_NO_NOTIFY";

// One measuring host at `periodMs`; `notify` false switches the virtual
// controller's change notification off for it.
bool MeasureInHost(int periodMs, bool notify, IdleResult& r) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring result = TempRecordPath(L"idle");
    // The host inherits this environment.
    SetEnvironmentVariableW(kNoNotify, notify ? nullptr : L"1");
    ChildProcess child;
    DWORD code = 1;
    const bool started = child.Start(L"\"" + std::wstring(self) + L"\" --run \"" + result + L"\" " +
                                     std::to_wstring(periodMs));
    SetEnvironmentVariableW(kNoNotify, nullptr);
    const bool ended = started && child.Wait(kHostAloneMs + kIdleSettleMs + kIdleMs + 60000, &code);
    const bool read = ended && code == 0 && ReadIdleResult(result, r);
    DeleteFileW(result.c_str());
    if (!read) printf("the measuring host failed (exit %lu)\n", static_cast<unsigned long>(code));
    return read;
}

void PrintResult(const char* label, const IdleResult& r) {
    printf("  %s: cpu %.2f %% of a core, wakeups %.1f per second (host alone %.1f)\n", label, r.cpuPercent,
           r.wakeups, r.hostWakeups);
    printf("       working set +%.2f MiB after Begin over the host with its window (%.2f MiB), +%.2f MiB after the "
           "idle time, +%.2f MiB over the bare console process, +%.2f MiB once loaded\n",
           r.memory, r.hostMemory, r.memoryIdle, r.memoryBare, r.memoryLoaded);
    printf("       threads: %d in the host, %d once loaded, %d after Begin\n", r.threads[0], r.threads[1],
           r.threads[2]);
    printf("%s", r.perThread.c_str());
}

std::string Percent(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.2f %%", value);
    return text;
}

std::string PerSecond(double value) {
    if (value < 0) return "not counted here";
    char text[32];
    snprintf(text, sizeof text, "%.0f per second", value);
    return text;
}

std::string Mib(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.2f MiB", value);
    return text;
}

std::string Signed(double value, const char* unit) {
    char text[48];
    snprintf(text, sizeof text, "%+.2f %s", value, unit);
    return text;
}

struct PeriodCost {
    int periodMs;
    IdleResult notifying, grid;
};

// The working set after Begin does not depend on the period: the median over
// every host of the run, which keeps out a first host that also paid for the
// one-time controller discovery.
double MedianMemory(const std::vector<PeriodCost>& costs) {
    std::vector<double> memories;
    for (const PeriodCost& c : costs) {
        memories.push_back(c.notifying.memory);
        memories.push_back(c.grid.memory);
    }
    return MedianOf(memories);
}

void PrintFigures(const std::vector<PeriodCost>& costs) {
    const PeriodCost* base = nullptr;
    for (const PeriodCost& c : costs)
        if (c.periodMs == kDefaultPeriodMs) base = &c;
    const double memory = MedianMemory(costs);
    Figure("idle working set", Mib(memory), "< 8 MiB", memory < kMemoryGoalMiB);
    for (const PeriodCost& c : costs) {
        const IdleResult& n = c.notifying;
        const std::string cpu = AtPeriod("idle cpu", c.periodMs), wakeups = AtPeriod("idle wakeups", c.periodMs);
        if (c.periodMs == kDefaultPeriodMs) {
            Figure(cpu, Percent(n.cpuPercent), "< 1 % of a core", n.cpuPercent < kCpuGoalPercent);
            Figure(wakeups, PerSecond(n.wakeups), "<= 100 per second", n.wakeups >= 0 && n.wakeups <= kWakeupGoal);
        } else if (c.periodMs == 1 && base && base->notifying.wakeups >= 0) {
            Figure(cpu, Percent(n.cpuPercent));
            const double limit = base->notifying.wakeups * kWakeupNoise;
            char goal[64];
            snprintf(goal, sizeof goal, "<= 15 ms figure + 10 %% (%.0f)", limit);
            Figure(wakeups, PerSecond(n.wakeups), goal, n.wakeups >= 0 && n.wakeups <= limit);
        } else {
            Figure(cpu, Percent(n.cpuPercent));
            Figure(wakeups, PerSecond(n.wakeups));
        }
        const IdleResult& g = c.grid;
        Figure(AtPeriod("idle cpu, pad polled on the grid", c.periodMs), Percent(g.cpuPercent));
        Figure(AtPeriod("idle wakeups, pad polled on the grid", c.periodMs), PerSecond(g.wakeups));
        if (!base || c.periodMs == kDefaultPeriodMs) continue;
        // What a shorter period costs a pad without notification, as an XInput pad is.
        Figure(AtPeriod("XInput idle extra cpu over 15 ms", c.periodMs),
               Signed(g.cpuPercent - base->grid.cpuPercent, "% of a core"));
        if (g.wakeups >= 0 && base->grid.wakeups >= 0)
            Figure(AtPeriod("XInput idle extra wakeups over 15 ms", c.periodMs),
                   Signed(g.wakeups - base->grid.wakeups, "per second"));
    }
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--run") return MeasureIdleOnce(argv[2], _wtoi(argv[3]));

    std::vector<std::string> narrow;
    for (int i = 0; i < argc; ++i) narrow.emplace_back(argv[i], argv[i] + wcslen(argv[i]));
    std::vector<char*> args;
    for (std::string& a : narrow) args.push_back(&a[0]);
    const std::vector<int> periods = BenchPeriods(argc, args.data());
    if (periods.empty()) return 2;

    printf("idle cost: engine started, one virtual controller at rest, %lu s in a new host process for each poll "
           "period, with the controller's notification and without\n",
           static_cast<unsigned long>(kIdleMs / 1000));
    std::vector<PeriodCost> costs;
    for (int periodMs : periods) {
        PeriodCost c{periodMs, {}, {}};
        printf("poll %d ms:\n", periodMs);
        if (!MeasureInHost(periodMs, true, c.notifying) || !MeasureInHost(periodMs, false, c.grid)) return 1;
        PrintResult("as it comes", c.notifying);
        PrintResult("polled on the grid (notification off)", c.grid);
        costs.push_back(c);
    }
    PrintIdleParts();
    PrintFigures(costs);
    return 0;
}
