// A small host: loads OrvaneRun.dll, starts and stops the engine, writes to
// the log and prints the log's lines.
#include <windows.h>

#include <cstdio>
#include <string>

#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Get(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

int32_t __stdcall OnStatusText(const wchar_t* text) {
    wprintf(L"  status: %ls\n", text);
    return 0;
}

std::wstring ReadLog(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring text;
    wchar_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got / sizeof(wchar_t));
    CloseHandle(file);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    return text;
}
}  // namespace

int wmain() {
    HMODULE dll = LoadLibraryW(L"OrvaneRun.dll");
    if (!dll) {
        wprintf(L"cannot load OrvaneRun.dll (error %lu)\n", GetLastError());
        return 1;
    }
    auto setStatus = Get<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus");
    auto begin = Get<ORV_BOOL (*)()>(dll, "API_BeginOrv");
    auto end = Get<ORV_BOOL (*)()>(dll, "API_EndOrv");
    auto dataFolder = Get<void (*)(wchar_t*)>(dll, "API_GetDataFolder");
    auto userFolder = Get<void (*)(wchar_t*)>(dll, "API_GetUserFolder");
    auto log = Get<void (*)(const wchar_t*, ...)>(dll, "API_Log");
    if (!setStatus || !begin || !end || !dataFolder || !userFolder || !log) {
        wprintf(L"OrvaneRun.dll lacks an export\n");
        return 1;
    }

    setStatus(&OnStatusText);
    wprintf(L"API_BeginOrv -> %d\n", begin());
    wchar_t data[MAX_PATH + 16] = {};
    wchar_t user[MAX_PATH + 16] = {};
    dataFolder(data);
    userFolder(user);
    wprintf(L"data folder: %ls\nuser folder: %ls\n", data, user);
    log(L"demo host started, engine %ls", L"running");
    log(L"%2$ls before %1$ls\n", L"second", L"first");
    wprintf(L"API_EndOrv -> %d\n", end());

    // The log thread writes within 100 ms; wait for both lines to land.
    std::wstring path = std::wstring(user) + L"\\Orvane.log";
    std::wstring text;
    for (int i = 0; i < 50; ++i) {
        text = ReadLog(path);
        if (text.find(L"first before second") != std::wstring::npos) break;
        Sleep(100);
    }
    FreeLibrary(dll);
    wprintf(L"log file %ls:\n%ls", path.c_str(), text.c_str());
    if (!text.empty() && text.back() != L'\n') wprintf(L"\n");
    return 0;
}
