#pragma once
// The open handles of this process. Wine answers GetProcessHandleCount with
// 0, so the handle table is probed: values are multiples of 4 and each open
// one answers GetHandleInformation. A small process stays far below the
// probed range.
#include <windows.h>

inline DWORD OpenHandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    for (ULONG_PTR value = 4; value < 0x20000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}
