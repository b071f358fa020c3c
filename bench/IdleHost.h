#pragma once
// The measuring host of the idle benchmark: a fresh host process that loads
// the shipped OrvaneRun.dll, starts it at one poll period with one virtual
// controller attached and a profile on, leaves the controller alone and
// writes what it cost to a result file.
//
// A host is a program with a user interface: its own working set is taken
// once it shows a window (the window system's libraries are then the
// host's, not the engine's); the figure over the bare console process is
// written beside it. Beside the CPU time: the wakeups per second of the
// process's threads, from the operating system's own per-thread counts of
// voluntary context switches, and the same count over the host alone before
// it loads the library.
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "E2EBench.h"
#include "IdleParts.h"
#include "ThreadWakeups.h"
#include "VJoyDriver.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/WaitFor.h"

constexpr DWORD kIdleSettleMs = 2000;  // start-up work (discovery, first foreground look) is not idle
constexpr DWORD kIdleMs = 10000;
constexpr DWORD kHostAloneMs = 5000;

// What one measuring host found; wakeups -1 where the system does not count them.
struct IdleResult {
    double cpuPercent = 0;      // of one core
    double memory = 0;          // MiB after Begin over the host with its window
    double memoryBare = 0;      // MiB after Begin over the bare console process
    double hostMemory = 0;      // MiB of the host with its window
    double memoryIdle = 0;      // MiB over the host after the idle time
    double memoryLoaded = 0;    // MiB over the host once the library is loaded
    int threads[3] = {};        // in the host, once loaded, after Begin
    double wakeups = -1;        // per second idle
    double hostWakeups = -1;    // per second of the host alone
    std::string perThread;      // the per-thread lines, as written
};

namespace idle_host {
// This process's Linux directory, found by the result file's name that its
// command line carries.
inline std::wstring OwnLinuxDir(const wchar_t* resultPath) {
    std::wstring name(resultPath);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return LinuxProcessDir(std::string(name.begin(), name.end()));
}

inline double TotalRate(const std::vector<double>& rates) {
    double sum = 0;
    for (double r : rates) sum += r;
    return sum;
}

inline bool BuildProfile(OrvaneHost& host) {
    const int32_t keys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
    return host.API_AddProfile(L"bench", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L"") >= 0 &&
           host.API_AddPage(L"bench", L"main", -1, 0, 0, 0, 0, 0, 0) >= 0 &&
           host.API_AddFunction(L"bench", L"main", static_cast<int32_t>(ORV_BUTTON(2)), keys, 0,
                                static_cast<int32_t>(ORV_KEYS('K', 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0) >= 0 &&
           host.API_SetProfile(L"bench");
}

inline double SinceMs(long long from) { return CounterMs(Counter() - from); }
}  // namespace idle_host

// The host's side: measures once at `periodMs` and writes the result file;
// the exit code says which step failed.
inline int MeasureIdleOnce(const wchar_t* resultPath, int periodMs) {
    using namespace idle_host;
    IdleResult r;
    const double bare = WorkingSetMiB();
    HostWindow window{{0, 0, 320, 240}};
    if (!window.Window()) return 6;
    // Shown and painted: whatever the window system loads for it is loaded.
    PumpWaitFor([] { return false; }, 500);
    r.hostMemory = WorkingSetMiB();
    r.threads[0] = ThreadCount();
    const std::wstring linuxDir = OwnLinuxDir(resultPath);
    const auto hostSwitches0 = ThreadSwitches(linuxDir);
    const long long hostWall0 = Counter();
    Sleep(kHostAloneMs);
    const auto hostSwitches1 = ThreadSwitches(linuxDir);
    if (!hostSwitches1.empty())
        r.hostWakeups = TotalRate(ThreadWakeupRates(hostSwitches0, hostSwitches1, SinceMs(hostWall0)));
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(1) || !driver.Centre(0)) return 2;
    auto host = std::make_unique<OrvaneHost>();
    r.memoryLoaded = WorkingSetMiB() - r.hostMemory;
    r.threads[1] = ThreadCount();
    if (!host->Complete() || !host->API_SetPollPeriod(periodMs) || !host->API_BeginOrv()) return 3;
    const double afterBegin = WorkingSetMiB();
    r.threads[2] = ThreadCount();
    if (host->API_GetJoystickCount() != 1 || !BuildProfile(*host)) return 4;
    Sleep(kIdleSettleMs);
    const double cpu0 = ProcessCpuMs();
    const std::map<DWORD, double> threads0 = ThreadCpuMs();
    const auto switches0 = ThreadSwitches(linuxDir);
    const long long wall0 = Counter();
    Sleep(kIdleMs);
    const double cpu1 = ProcessCpuMs();
    const std::map<DWORD, double> threads1 = ThreadCpuMs();
    const auto switches1 = ThreadSwitches(linuxDir);
    const double wallMs = SinceMs(wall0);
    const std::vector<double> wakeups = ThreadWakeupRates(switches0, switches1, wallMs);
    r.memoryIdle = WorkingSetMiB() - r.hostMemory;
    host->API_EndOrv();
    r.cpuPercent = 100.0 * (cpu1 - cpu0) / wallMs;
    r.memory = afterBegin - r.hostMemory;
    r.memoryBare = afterBegin - bare;
    if (!switches1.empty()) r.wakeups = TotalRate(wakeups);
    FILE* f = _wfopen(resultPath, L"w");
    if (!f) return 5;
    fprintf(f, "%f %f %f %f %f %f %d %d %d %f %f\n", r.cpuPercent, r.memory, r.memoryBare, r.hostMemory,
            r.memoryIdle, r.memoryLoaded, r.threads[0], r.threads[1], r.threads[2], r.wakeups, r.hostWakeups);
    fprintf(f, "       per thread, %% of a core:");
    for (double share : ThreadShares(threads0, threads1, wallMs)) fprintf(f, " %.2f", share);
    fprintf(f, "\n       per thread, wakeups per second:");
    for (double rate : wakeups) fprintf(f, " %.1f", rate);
    fprintf(f, "\n");
    fclose(f);
    return 0;
}

// The benchmark's side: reads what a measuring host wrote.
inline bool ReadIdleResult(const std::wstring& path, IdleResult& r) {
    FILE* f = _wfopen(path.c_str(), L"r");
    if (!f) return false;
    const bool read = fscanf(f, "%lf %lf %lf %lf %lf %lf %d %d %d %lf %lf", &r.cpuPercent, &r.memory, &r.memoryBare,
                             &r.hostMemory, &r.memoryIdle, &r.memoryLoaded, &r.threads[0], &r.threads[1],
                             &r.threads[2], &r.wakeups, &r.hostWakeups) == 11;
    char text[512];
    if (read) fgets(text, sizeof text, f);  // the end of the numbers' line
    while (read && fgets(text, sizeof text, f)) r.perThread += text;
    fclose(f);
    return read;
}
