#pragma once
// Wakeups of this process's threads as the operating system counts them.
// Under Wine the process's threads are Linux threads of a Linux process,
// and Linux paths are open through the Z: drive: every thread's voluntary
// context switches (each one a sleep that later woke) are in
// /proc/<pid>/task/<tid>/status. The files are opened by the Wine server,
// so /proc/self is the server, not us: the process is found by a marker in
// its command line. Elsewhere the table is empty.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The whole of a small Linux file through the Z: drive ("" when unreadable).
inline std::string ReadLinuxFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    char text[4096];
    DWORD read = 0;
    const bool ok = ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(text, read) : std::string();
}

// The names of a Linux directory that start with a digit.
inline std::vector<std::wstring> NumberedEntries(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (entry.cFileName[0] >= L'0' && entry.cFileName[0] <= L'9') names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// Z:\proc\<pid> of the one process whose command line holds `marker` after
// its program, or "" when there is none or more than one.
inline std::wstring LinuxProcessDir(const std::string& marker) {
    std::wstring found;
    int matches = 0;
    for (const std::wstring& pid : NumberedEntries(L"Z:\\proc")) {
        const std::string cmdline = ReadLinuxFile(L"Z:\\proc\\" + pid + L"\\cmdline");
        const size_t program = cmdline.find('\0');
        if (program == std::string::npos || cmdline.find(marker, program) == std::string::npos) continue;
        if (cmdline.compare(0, std::strlen("wine"), "wine") == 0 || cmdline.find("timeout") == 0) continue;
        found = L"Z:\\proc\\" + pid;
        ++matches;
    }
    return matches == 1 ? found : std::wstring();
}

// Linux thread id -> voluntary context switches so far, for the process in
// `processDir`.
inline std::map<unsigned long, unsigned long long> ThreadSwitches(const std::wstring& processDir) {
    std::map<unsigned long, unsigned long long> switches;
    if (processDir.empty()) return switches;
    const std::wstring tasks = processDir + L"\\task";
    for (const std::wstring& tid : NumberedEntries(tasks)) {
        const std::string text = ReadLinuxFile(tasks + L"\\" + tid + L"\\status");
        const char* key = "\nvoluntary_ctxt_switches:";
        const size_t at = text.find(key);
        if (at == std::string::npos) continue;  // the thread ended meanwhile
        switches[std::wcstoul(tid.c_str(), nullptr, 10)] = std::strtoull(text.c_str() + at + std::strlen(key), nullptr, 10);
    }
    return switches;
}

// Each thread's wakeups per second between two snapshots, largest first; a
// thread that began meanwhile counts from zero.
inline std::vector<double> ThreadWakeupRates(const std::map<unsigned long, unsigned long long>& before,
                                             const std::map<unsigned long, unsigned long long>& after,
                                             double wallMs) {
    std::vector<double> rates;
    for (const auto& t : after) {
        auto b = before.find(t.first);
        const unsigned long long start = b == before.end() ? 0 : b->second;
        rates.push_back(1000.0 * static_cast<double>(t.second - std::min(start, t.second)) / wallMs);
    }
    std::sort(rates.rbegin(), rates.rend());
    return rates;
}
