// The shipped OrvaneRun.dll started and ended a thousand times by a host
// that loaded it with LoadLibraryW: handles, threads and private memory come
// back to what they were after the first few cycles. ORVANE_LIBRARY_CYCLES
// sets another count (the smoke run of the second bitness takes fewer).
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "orvane/OrvaneRun.h"
#include "support/ProcessCounts.h"
#include "support/WaitFor.h"

namespace {
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

struct Usage {
    DWORD handles = 0;
    int threads = 0;
    SIZE_T privateBytes = 0;  // 0 where the system does not tell (Wine)
    SIZE_T heapBusy = 0;      // bytes in use in every heap of the process
};

Usage Measure() {
    Usage u;
    u.handles = OpenHandleCount();
    u.threads = ThreadCount();
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    u.privateBytes = pmc.PrivateUsage;
    u.heapBusy = HeapBytesInUse();
    return u;
}

constexpr int kWarmUp = 20;
int Cycles() {
    char text[16] = {};
    const DWORD n = GetEnvironmentVariableA("ORVANE_LIBRARY_CYCLES", text, sizeof text);
    const int cycles = n > 0 && n < sizeof text ? atoi(text) : 0;
    return cycles > 0 ? cycles : 1000;
}
constexpr DWORD kHandleSlack = 8;           // system objects created on demand
constexpr SIZE_T kPrivateSlack = 1u << 20;  // heap growth, less than 1 KiB a cycle
constexpr SIZE_T kHeapSlack = 64u << 10;     // far less than one lost block a cycle
}  // namespace

TEST(LibraryCycles, ManyBeginsAndEndsLeaveNothingBehind) {
    const int cycles = Cycles();
    printf("%d cycles\n", cycles);
    HMODULE dll = LoadLibraryW(L"OrvaneRun.dll");
    ASSERT_TRUE(dll) << GetLastError();
    auto begin = Proc<ORV_BOOL (*)()>(dll, "API_BeginOrv");
    auto end = Proc<ORV_BOOL (*)()>(dll, "API_EndOrv");
    ASSERT_TRUE(begin && end);
    { SCOPED_TRACE("the test framework's per-thread helper exists before the count"); }
    for (int i = 0; i < kWarmUp; ++i) {
        ASSERT_EQ(begin(), 1);
        ASSERT_EQ(end(), 1);
    }
    const Usage base = Measure();
    for (int i = 0; i < cycles; ++i) {
        ASSERT_EQ(begin(), 1) << "cycle " << i;
        ASSERT_EQ(end(), 1) << "cycle " << i;
    }
    EXPECT_TRUE(WaitFor([&] { return Measure().threads <= base.threads; }));
    EXPECT_TRUE(WaitFor([&] { return Measure().handles <= base.handles + kHandleSlack; }));
    const Usage after = Measure();
    printf("handles %lu -> %lu, threads %d -> %d, private bytes %lu -> %lu, heap in use %lu -> %lu\n",
           static_cast<unsigned long>(base.handles), static_cast<unsigned long>(after.handles), base.threads,
           after.threads, static_cast<unsigned long>(base.privateBytes),
           static_cast<unsigned long>(after.privateBytes), static_cast<unsigned long>(base.heapBusy),
           static_cast<unsigned long>(after.heapBusy));
    EXPECT_LE(after.threads, base.threads);
    EXPECT_LE(after.handles, base.handles + kHandleSlack);
    EXPECT_GT(base.heapBusy, 0u);
    EXPECT_LE(after.heapBusy, base.heapBusy + kHeapSlack);
    if (base.privateBytes != 0) {
        EXPECT_LE(after.privateBytes, base.privateBytes + kPrivateSlack);
    }
    FreeLibrary(dll);
}
