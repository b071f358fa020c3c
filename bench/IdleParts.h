#pragma once
// What an idle engine's cost is made of: the CPU time of each thread of the
// process, what the system calls of an idle pass cost on this machine, and
// what one more thread adds to the working set.
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <xinput.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

inline double WorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

inline double FileTimeMs(const FILETIME& f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) /
           10000.0;
}

// User plus kernel time of the whole process, milliseconds.
inline double ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// Thread id -> user plus kernel milliseconds, for every thread of this process.
inline std::map<DWORD, double> ThreadCpuMs() {
    std::map<DWORD, double> times;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return times;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        FILETIME created, exited, kernel, user;
        if (GetThreadTimes(thread, &created, &exited, &kernel, &user))
            times[entry.th32ThreadID] = FileTimeMs(kernel) + FileTimeMs(user);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return times;
}

// Each thread's share of one core between two snapshots, largest first.
inline std::vector<double> ThreadShares(const std::map<DWORD, double>& before, const std::map<DWORD, double>& after,
                                        double wallMs) {
    std::vector<double> shares;
    for (const auto& t : after) {
        auto b = before.find(t.first);
        shares.push_back(100.0 * (t.second - (b == before.end() ? 0.0 : b->second)) / wallMs);
    }
    std::sort(shares.rbegin(), shares.rend());
    return shares;
}

inline int ThreadCount() { return static_cast<int>(ThreadCpuMs().size()); }

// CPU microseconds of one call of `fn`, over `count` calls on this thread
// (the rest of the process idle).
template <class Fn>
double CallCostUs(int count, Fn fn) {
    const double start = ProcessCpuMs();
    for (int i = 0; i < count; ++i) fn();
    return (ProcessCpuMs() - start) * 1000.0 / count;
}

inline unsigned __stdcall ParkedThread(void* event) {
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

// The working set one more idle thread adds, MiB.
inline double ThreadWorkingSetMiB() {
    constexpr int kThreads = 8;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const double before = WorkingSetMiB();
    HANDLE threads[kThreads] = {};
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0x100000, reinterpret_cast<LPTHREAD_START_ROUTINE>(&ParkedThread), release, 0,
                         nullptr);
    Sleep(200);
    const double after = WorkingSetMiB();
    SetEvent(release);
    WaitForMultipleObjects(kThreads, threads, TRUE, 5000);
    for (HANDLE t : threads)
        if (t) CloseHandle(t);
    CloseHandle(release);
    return (after - before) / kThreads;
}

// What the engine's read of an XInput slot costs here: the system's newest
// XInput, as the engine loads it, asked for user 0. Many calls: the process
// CPU time moves in steps of milliseconds.
inline void PrintXInputCost() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    HMODULE xinput = length && length < MAX_PATH - 20 ? LoadLibraryW((std::wstring(path) + L"\\XInput1_4.dll").c_str())
                                                       : nullptr;
    using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
    auto getState =
        xinput ? reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(xinput, "XInputGetState"))) : nullptr;
    if (!getState) {
        printf("  XInputGetState                    not found\n");
    } else {
        XINPUT_STATE state;
        const DWORD rc = getState(0, &state);
        printf("  XInputGetState, user 0            %6.2f us (answers %lu%s)\n",
               CallCostUs(2000000, [&] { getState(0, &state); }), static_cast<unsigned long>(rc),
               rc == ERROR_DEVICE_NOT_CONNECTED ? ": no pad connected" : "");
    }
    if (xinput) FreeLibrary(xinput);
}

// The costs an idle pass of the joystick pump and an output tick are made of.
inline void PrintIdleParts() {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue exists
    printf("what the idle passes are made of, CPU per call on this machine:\n");
    printf("  Sleep(1)                          %6.1f us\n", CallCostUs(2000, [] { Sleep(1); }));
    printf("  PeekMessageW, empty queue         %6.1f us\n",
           CallCostUs(20000, [&] { PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); }));
    printf("  semaphore wait + release          %6.1f us\n", CallCostUs(20000, [&] {
               WaitForSingleObject(semaphore, 1000);
               ReleaseSemaphore(semaphore, 1, nullptr);
           }));
    printf("  SetEvent + wait on it             %6.1f us\n", CallCostUs(20000, [&] {
               SetEvent(event);
               WaitForSingleObject(event, 100);
           }));
    printf("  timeGetTime                       %6.2f us\n", CallCostUs(200000, [] { timeGetTime(); }));
    PrintXInputCost();
    printf("  one more idle thread              %6.2f MiB of working set\n", ThreadWorkingSetMiB());
    CloseHandle(semaphore);
    CloseHandle(event);
}
