#pragma once
// The host process's own figures: open handles, threads, private memory.
// Each is counted directly, the way the system keeps it, because Wine
// answers GetProcessHandleCount and the private usage of
// GetProcessMemoryInfo with 0.
#include <windows.h>

#include "support/ProcessCounts.h"

struct ProcessFigures {
    DWORD handles = 0;
    DWORD threads = 0;
    SIZE_T privateBytes = 0;
    SIZE_T heapBytes = 0;
};

// Committed private memory: heaps, stacks, the engine's allocations.
inline SIZE_T CountPrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    }
    return total;
}

inline ProcessFigures MeasureProcess() {
    return {OpenHandleCount(), static_cast<DWORD>(ThreadCount()), CountPrivateBytes(), HeapBytesInUse()};
}
