#pragma once
// What a process holds, for leak checks: its open handles, its threads and
// the bytes in use in its heaps.
//
// The open handles of this process. Wine answers GetProcessHandleCount with
// 0, so the handle table is probed: values are multiples of 4 and each open
// one answers GetHandleInformation. A small process stays far below the
// probed range.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

// The values of the open handles; their number is the count where the
// system does not give it.
inline std::vector<ULONG_PTR> OpenHandleValues() {
    std::vector<ULONG_PTR> values;
    for (ULONG_PTR value = 4; value < 0x20000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) values.push_back(value);
    }
    return values;
}

inline DWORD OpenHandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    return static_cast<DWORD>(OpenHandleValues().size());
}

// The open handles that are not in `before`, each with its object type, for
// a leak check's failure message.
inline std::string HandlesNotIn(const std::vector<ULONG_PTR>& before) {
    using QueryObject = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    std::string out;
    for (ULONG_PTR value : OpenHandleValues()) {
        bool old = false;
        for (ULONG_PTR b : before) old = old || b == value;
        if (old) continue;
        // The type's name, a counted string at the head of the answer.
        alignas(8) unsigned char info[512] = {};
        ULONG length = 0;
        std::string type = "?";
        const int kObjectTypeInformation = 2;
        if (query && query(reinterpret_cast<HANDLE>(value), kObjectTypeInformation, info, sizeof info, &length) >= 0) {
            struct Counted { USHORT bytes, max; PWSTR text; };
            const auto* name = reinterpret_cast<const Counted*>(info);
            if (name->text) {
                type.clear();
                for (USHORT i = 0; i < name->bytes / 2; ++i) type += static_cast<char>(name->text[i]);
            }
        }
        char line[64];
        snprintf(line, sizeof line, " %lx (%s)", static_cast<unsigned long>(value), type.c_str());
        out += line;
    }
    return out;
}

// The threads of this process, from a system snapshot.
inline int ThreadCount() {
    int n = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    CloseHandle(snap);
    return n;
}

// Bytes in use in every heap of the process. Committed memory keeps the
// heaps' high-water mark (and Wine's heap keeps per-thread block groups of
// ended threads); this is what is still allocated.
inline SIZE_T HeapBytesInUse() {
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    if (count > 256) count = 256;
    SIZE_T total = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}
