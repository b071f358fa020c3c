// game_probe: a game's view of the pads. Loads xinput1_3.dll from its own
// folder (the pad proxy copied there under that name; Wine needs the
// override "xinput1_3=n,b" to take it) and samples XInputGetState of pads
// 0 to 3, recording every change into a file a test reads:
//
//   <ms> module <path of the loaded library>
//   <ms> pad=<i> rc=<result> packet=<n> buttons=<hex> lt=<n> rt=<n> lx=<n> ly=<n> rx=<n> ry=<n> qpc=<n>
//   (qpc: the performance counter when the call returned)
//   <ms> done samples=<n>
//
//   game_probe <record file> [--ms N] [--period MS] [--dll PATH]
// It samples for N ms (default 30000) every MS ms (default 5; 0 only yields,
// a game polling as fast as it can). --dll loads
// another library instead (the system's, to compare).
#include <windows.h>
#include <xinput.h>

#include <cstring>
#include <string>

#include "RecordFile.h"

namespace {
struct Sample {
    DWORD rc;
    XINPUT_STATE state;
};

bool Same(const Sample& a, const Sample& b) {
    return a.rc == b.rc && std::memcmp(&a.state, &b.state, sizeof a.state) == 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    const wchar_t* path = nullptr;
    DWORD durationMs = 30000, periodMs = 5;
    std::wstring dll;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--ms" && i + 1 < argc) durationMs = static_cast<DWORD>(_wtoi(argv[++i]));
        else if (a == L"--period" && i + 1 < argc) periodMs = static_cast<DWORD>(_wtoi(argv[++i]));
        else if (a == L"--dll" && i + 1 < argc) dll = argv[++i];
        else path = argv[i];
    }
    if (!path) return 2;
    RecordFile record(path);
    if (!record.IsOpen()) return 2;

    if (dll.empty()) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        dll = self;
        dll = dll.substr(0, dll.rfind(L'\\') + 1) + L"xinput1_3.dll";
    }
    HMODULE module = LoadLibraryW(dll.c_str());
    if (!module) {
        record.Line("error load %lu", GetLastError());
        return 1;
    }
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(module, loaded, MAX_PATH);
    char loadedUtf8[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, loaded, -1, loadedUtf8, sizeof loadedUtf8, nullptr, nullptr);
    record.Line("module %s", loadedUtf8);
    auto getState = reinterpret_cast<DWORD(WINAPI*)(DWORD, XINPUT_STATE*)>(
        reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState")));
    if (!getState) {
        record.Line("error no XInputGetState");
        return 1;
    }

    Sample last[XUSER_MAX_COUNT];
    bool seen[XUSER_MAX_COUNT] = {};
    unsigned long samples = 0;
    while (record.Elapsed() < durationMs) {
        for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i) {
            Sample s{};
            s.rc = getState(i, &s.state);
            const long long counter = RecordFile::Counter();
            if (s.rc != ERROR_SUCCESS) std::memset(&s.state, 0, sizeof s.state);
            if (seen[i] && Same(s, last[i])) continue;
            seen[i] = true;
            last[i] = s;
            const XINPUT_GAMEPAD& g = s.state.Gamepad;
            record.Line("pad=%lu rc=%lu packet=%lu buttons=%04X lt=%u rt=%u lx=%d ly=%d rx=%d ry=%d qpc=%lld",
                        static_cast<unsigned long>(i), static_cast<unsigned long>(s.rc),
                        static_cast<unsigned long>(s.state.dwPacketNumber), g.wButtons, g.bLeftTrigger,
                        g.bRightTrigger, g.sThumbLX, g.sThumbLY, g.sThumbRX, g.sThumbRY, counter);
        }
        ++samples;
        Sleep(periodMs);
    }
    record.Line("done samples=%lu", samples);
    FreeLibrary(module);
    return 0;
}
