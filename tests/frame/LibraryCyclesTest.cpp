// The shipped OrvaneRun.dll started and ended a thousand times by a host
// that loaded it with LoadLibraryW: handles, threads and private memory come
// back to what they were after the first few cycles.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>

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

// Committed private memory also grows with the heap's own bookkeeping
// (Wine's heap keeps per-thread block groups of ended threads), so what
// the process still holds is counted block by block.
SIZE_T HeapBusy() {
    HANDLE heaps[256];
    DWORD n = GetProcessHeaps(256, heaps);
    SIZE_T busy = 0;
    for (DWORD i = 0; i < n && i < 256; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY e{};
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy;
}

Usage Measure() {
    Usage u;
    u.handles = OpenHandleCount();
    u.threads = ThreadCount();
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    u.privateBytes = pmc.PrivateUsage;
    u.heapBusy = HeapBusy();
    return u;
}

constexpr int kWarmUp = 20;
constexpr int kCycles = 1000;
constexpr DWORD kHandleSlack = 8;           // system objects created on demand
constexpr SIZE_T kPrivateSlack = 1u << 20;  // heap growth, less than 1 KiB a cycle
constexpr SIZE_T kHeapSlack = 64u << 10;     // far less than one lost block a cycle
}  // namespace

TEST(LibraryCycles, AThousandBeginsAndEndsLeaveNothingBehind) {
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
    for (int i = 0; i < kCycles; ++i) {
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
