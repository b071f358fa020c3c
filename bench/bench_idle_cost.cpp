// Idle cost of the engine in its host: a host process that loads the
// shipped OrvaneRun.dll, starts it with one virtual controller attached and
// a profile on, and then leaves the controller alone. Measured: the CPU time
// the process spends (GetProcessTimes, every thread) over 30 seconds, as a
// share of one core, and its working set after Begin minus its own before
// loading the library. A host is a program with a user interface: its own
// working set is taken once it shows a window (the window system's
// libraries are then the host's, not the engine's); the figure over the bare
// console process is printed beside it.
//
// Every run is a fresh host process (this program started again with
// --run), so each working set starts from nothing loaded; the figures are
// the medians over the runs.
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "E2EBench.h"
#include "IdleParts.h"
#include "VJoyDriver.h"
#include "support/ChildProcess.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/WaitFor.h"

namespace {
constexpr int kRuns = 3;
constexpr DWORD kSettleMs = 2000;  // start-up work (discovery, first foreground look) is not idle
constexpr DWORD kIdleMs = 30000;
constexpr double kCpuGoalPercent = 1.0;
constexpr double kMemoryGoalMiB = 8.0;

bool BuildProfile(OrvaneHost& host) {
    const int32_t keys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
    return host.API_AddProfile(L"bench", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L"") >= 0 &&
           host.API_AddPage(L"bench", L"main", -1, 0, 0, 0, 0, 0, 0) >= 0 &&
           host.API_AddFunction(L"bench", L"main", static_cast<int32_t>(ORV_BUTTON(2)), keys, 0,
                                static_cast<int32_t>(ORV_KEYS('K', 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0) >= 0 &&
           host.API_SetProfile(L"bench");
}

// The measuring host: writes "<cpu percent> <MiB over the host with its
// window> <MiB over the bare process> <host MiB> <MiB over the host after the
// idle time>" to `resultPath`.
int MeasureOnce(const wchar_t* resultPath) {
    const double bare = WorkingSetMiB();
    HostWindow window{{0, 0, 320, 240}};
    if (!window.Window()) return 6;
    // Shown and painted: whatever the window system loads for it is loaded.
    PumpWaitFor([] { return false; }, 500);
    const double before = WorkingSetMiB();
    const int threadsBefore = ThreadCount();
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(1) || !driver.Centre(0)) return 2;
    auto host = std::make_unique<OrvaneHost>();
    const double afterLoad = WorkingSetMiB();
    const int threadsLoaded = ThreadCount();
    if (!host->Complete() || !host->API_BeginOrv()) return 3;
    const double afterBegin = WorkingSetMiB();
    const int threadsStarted = ThreadCount();
    if (host->API_GetJoystickCount() != 1 || !BuildProfile(*host)) return 4;
    Sleep(kSettleMs);
    const double cpu0 = ProcessCpuMs();
    const std::map<DWORD, double> threads0 = ThreadCpuMs();
    const long long wall0 = Counter();
    Sleep(kIdleMs);
    const double cpu1 = ProcessCpuMs();
    const std::map<DWORD, double> threads1 = ThreadCpuMs();
    const long long wall1 = Counter();
    const double afterIdle = WorkingSetMiB();
    host->API_EndOrv();
    const double percent = 100.0 * (cpu1 - cpu0) / CounterMs(wall1 - wall0);
    FILE* f = _wfopen(resultPath, L"w");
    if (!f) return 5;
    fprintf(f, "%f %f %f %f %f %f %d %d %d\n", percent, afterBegin - before, afterBegin - bare, before,
            afterIdle - before, afterLoad - before, threadsBefore, threadsLoaded, threadsStarted);
    fprintf(f, "       per thread, %% of a core:");
    for (double share : ThreadShares(threads0, threads1, CounterMs(wall1 - wall0))) fprintf(f, " %.2f", share);
    fprintf(f, "\n");
    fclose(f);
    return 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--run") return MeasureOnce(argv[2]);

    printf("idle cost: engine started, one virtual controller at rest, %d runs of %lu s, each a new host process\n",
           kRuns, static_cast<unsigned long>(kIdleMs / 1000));
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<double> cpus, memories, bareMemories;
    for (int run = 0; run < kRuns; ++run) {
        std::wstring result = TempRecordPath(L"idle");
        ChildProcess child;
        DWORD code = 1;
        if (!child.Start(L"\"" + std::wstring(self) + L"\" --run \"" + result + L"\"") ||
            !child.Wait(kIdleMs + 60000, &code) || code != 0) {
            printf("run %d: the measuring host failed (exit %lu)\n", run, static_cast<unsigned long>(code));
            return 1;
        }
        double percent = 0, memory = 0, memoryBare = 0, base = 0, memoryIdle = 0, memoryLoaded = 0;
        int threads[3] = {};
        FILE* f = _wfopen(result.c_str(), L"r");
        bool read = f && fscanf(f, "%lf %lf %lf %lf %lf %lf %d %d %d", &percent, &memory, &memoryBare, &base,
                                &memoryIdle, &memoryLoaded, &threads[0], &threads[1], &threads[2]) == 9;
        char text[512];
        std::string more;
        if (read) fgets(text, sizeof text, f);  // the end of the numbers' line
        while (read && fgets(text, sizeof text, f)) more += text;
        if (f) fclose(f);
        DeleteFileW(result.c_str());
        if (!read) {
            printf("run %d: no result\n", run);
            return 1;
        }
        printf("run %d: cpu %.2f %% of a core, working set +%.2f MiB after Begin over the host with its window "
               "(%.2f MiB), +%.2f MiB after the idle time, +%.2f MiB over the bare console process\n",
               run, percent, memory, base, memoryIdle, memoryBare);
        printf("       of which +%.2f MiB once loaded; threads: %d in the host, %d once loaded, %d after Begin\n",
               memoryLoaded, threads[0], threads[1], threads[2]);
        printf("%s", more.c_str());
        cpus.push_back(percent);
        memories.push_back(memory);
        bareMemories.push_back(memoryBare);
    }
    PrintIdleParts();
    const double cpu = MedianOf(cpus), memory = MedianOf(memories);
    printf("median of %d runs: cpu %.2f %% of a core, working set +%.2f MiB (+%.2f MiB over the bare process)\n",
           kRuns, cpu, memory, MedianOf(bareMemories));
    char value[32];
    snprintf(value, sizeof value, "%.2f %%", cpu);
    Figure("idle cpu", value, "< 1 % of a core", cpu < kCpuGoalPercent);
    snprintf(value, sizeof value, "%.2f MiB", memory);
    Figure("idle working set", value, "< 8 MiB", memory < kMemoryGoalMiB);
    return 0;
}
