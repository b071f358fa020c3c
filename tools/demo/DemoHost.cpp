// The demo host: a console program that integrates OrvaneRun.dll as any host
// would. It registers every callback, starts the engine, builds a sample
// profile through the exports, binds it to the target window program and
// plays a scenario on the virtual controller. Then it prints what the target
// window received and what a game with OrvanePad read from the virtual pad,
// and finally the live values the host itself received in preview.
//
//   orvane_demo [--profile FILE] [--scenario FILE] [--live SECONDS] [--poll MS]
//   orvane_demo --install-pad GAME.exe | --remove-pad GAME.exe
//
// Without --profile the built-in sample profile (sample-profile.txt) is used;
// without --scenario demo.txt beside the program is played on the virtual
// controller. --live skips the virtual controller and the scenario and maps
// the real controllers for that many seconds. --poll sets the controllers'
// poll period, 1 to 15 ms (the engine's default 15), before the engine
// starts. --install-pad and --remove-pad
// place the pad proxy of the game's bitness in its folder, or take it away
// (see PadInstall.h), and do nothing else.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DemoRecords.h"
#include "EngineLibrary.h"
#include "HostCallbacks.h"
#include "PadInstall.h"
#include "ProfileScript.h"
#include "VJoyDriver.h"
#include "VJoyScript.h"
#include "orvane/OrvaneRun.h"

namespace {
DWORD startTick = 0;

// The built-in sample, the same text as sample-profile.txt.
const char kSampleProfile[] =
#include "SampleProfile.inc"
    ;

bool ReadText(const std::wstring& path, std::string& text) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in);
}

// Builds the profile through the exports, one call per line.
bool ApplyProfile(Engine& e, const std::vector<ProfileCall>& calls, const std::wstring& source) {
    for (const ProfileCall& c : calls) {
        if (e.Apply(c)) continue;
        // A controller the file names may simply not be attached now.
        if (c.name.find("Assign") != std::string::npos && !c.args.empty() &&
            (c.args[0].value < 0 || c.args[0].value >= e.JoystickCount())) {
            wprintf(L"  %ls line %d: %hs was refused (no controller of that index is attached), skipped\n", source.c_str(),
                    c.line, c.name.c_str());
            continue;
        }
        wprintf(L"%ls line %d: %hs was refused\n", source.c_str(), c.line, c.name.c_str());
        return false;
    }
    wprintf(L"  profile from %ls: %u calls\n", source.c_str(), static_cast<unsigned>(calls.size()));
    return true;
}

// The check's findings of one profile, gathered and printed as one block: a
// callback of the engine's (a profile notice) may print meanwhile.
std::wstring g_findings;

int32_t ORV_CALLBACK PrintFinding(int32_t code, const wchar_t* page, int32_t function, const wchar_t* text) {
    wchar_t line[1024];
    if (!*page) swprintf(line, 1024, L"    finding %d: %ls\n", code, text);
    else if (function < 0) swprintf(line, 1024, L"    finding %d, page \"%ls\": %ls\n", code, page, text);
    else swprintf(line, 1024, L"    finding %d, page \"%ls\", function %d: %ls\n", code, page, function, text);
    g_findings += line;
    return 0;
}

// What the engine's check finds in every profile the calls added, before
// anything runs: the configurations that can never do what they say.
void PrintFindings(Engine& e, const std::vector<ProfileCall>& calls) {
    for (const ProfileCall& c : calls) {
        if (c.name != "AddProfile" || c.args.empty()) continue;
        const std::wstring& name = c.args[0].text;
        g_findings.clear();
        const int32_t n = e.CheckProfile(name.c_str(), &PrintFinding);
        if (n == 0) g_findings += L"    no findings\n";
        else if (n > 0) g_findings += L"    " + std::to_wstring(n) + L" finding(s)\n";
        wprintf(L"  check \"%ls\":\n%ls", name.c_str(), g_findings.c_str());
    }
}

std::wstring Folder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

bool ReadScript(const std::wstring& path, std::vector<VJoyStep>& steps) {
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !ParseVJoyScript(text.str(), steps, error)) {
        wprintf(L"cannot read the scenario %ls: %hs\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// A step as the timeline shows it.
std::string Describe(const VJoyStep& step) {
    static const char* const axes[] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1"};
    std::string text;
    for (const VJoyChange& c : step.changes) {
        if (!text.empty()) text += ", ";
        switch (c.kind) {
        case VJoyChange::kDevices: text += "controllers=" + std::to_string(c.value); break;
        case VJoyChange::kButton: text += "button " + std::to_string(c.index) + (c.value ? " down" : " up"); break;
        case VJoyChange::kAxis: text += std::string(axes[c.index & 7]) + "=" + std::to_string(c.value); break;
        case VJoyChange::kPov:
            text += "pov" + std::to_string(c.index) + "=" + (c.value < 0 ? std::string("centre") : std::to_string(c.value));
            break;
        case VJoyChange::kCentre: text += "all at rest"; break;
        case VJoyChange::kPlug: text += c.value ? "plugged in" : "unplugged"; break;
        }
    }
    return text;
}

// Plays steps while handling this thread's messages, so the host's window
// stays responsive in front; records when each step was applied.
void PlayPumping(VJoyDriver& driver, const std::vector<VJoyStep>& steps, std::vector<Line>* played = nullptr) {
    DWORD start = GetTickCount();
    for (const VJoyStep& step : steps) {
        while (GetTickCount() - start < step.timeMs) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            DWORD left = step.timeMs - (GetTickCount() - start);
            Sleep(left < 5 ? left : 5);
        }
        ApplyVJoyStep(driver, step);
        if (played) played->push_back({GetTickCount() - startTick, "joy     " + Describe(step)});
    }
}
}  // namespace

constexpr long kMaxLiveSeconds = 7 * 24 * 3600;

struct Options {
    std::wstring profile;   // empty: the built-in sample
    std::wstring scenario;  // empty: demo.txt beside the program
    long liveSeconds = -1;  // >= 0: real controllers, no scenario
    long pollMs = 0;        // 1 to 15: the poll period; 0: the engine's default
};

constexpr long kMinPollMs = 1, kMaxPollMs = 15;

bool ParseOptions(int argc, wchar_t** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--profile" && hasValue) {
            o.profile = argv[++i];
        } else if (a == L"--scenario" && hasValue) {
            o.scenario = argv[++i];
        } else if (a == L"--live" && hasValue) {
            const wchar_t* text = argv[++i];
            wchar_t* end = nullptr;
            o.liveSeconds = std::wcstol(text, &end, 10);
            if (!*text || *end || o.liveSeconds < 0 || o.liveSeconds > kMaxLiveSeconds) return false;
        } else if (a == L"--poll" && hasValue) {
            const wchar_t* text = argv[++i];
            wchar_t* end = nullptr;
            o.pollMs = std::wcstol(text, &end, 10);
            if (!*text || *end || o.pollMs < kMinPollMs || o.pollMs > kMaxPollMs) {
                wprintf(L"--poll takes a period of %ld to %ld ms, not \"%ls\"\n", kMinPollMs, kMaxPollMs, text);
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// The profile's calls, read before anything starts.
struct ProfileSource {
    std::wstring name = L"the built-in sample";
    std::vector<ProfileCall> calls;

    bool Read(const Options& o, const std::wstring& folder) {
        std::string text = kSampleProfile;
        if (!o.profile.empty()) {
            name = o.profile;
            if (!ReadText(o.profile, text)) {
                wprintf(L"cannot read the profile file %ls\n", o.profile.c_str());
                return false;
            }
        }
        std::string error;
        if (!ParseProfileScript(text, folder, calls, error)) {
            wprintf(L"cannot read the profile %ls: %hs\n", name.c_str(), error.c_str());
            return false;
        }
        return true;
    }
};

// Begin, the controllers found, then the profile (the configuration exports
// work only while the engine is started).
bool StartWithProfile(Engine& engine, const ProfileSource& profile, long pollMs) {
    if (pollMs && !engine.SetPollPeriod(static_cast<int32_t>(pollMs))) {
        wprintf(L"the engine refused the poll period of %ld ms\n", pollMs);
        return false;
    }
    if (pollMs) wprintf(L"Polling the controllers every %ld ms\n", pollMs);
    wprintf(L"Starting the engine\n");
    if (!engine.Begin()) {
        engine.End();  // a failed start leaves what did start for End to undo
        return false;
    }
    engine.Report(1);
    wprintf(L"  %d controller(s)\n", engine.JoystickCount());
    if (ApplyProfile(engine, profile.calls, profile.name)) {
        PrintFindings(engine, profile.calls);
        return true;
    }
    engine.End();
    return false;
}

// Real controllers: the engine maps whatever is attached for the program in
// front (a bound one brings its own profile), and the host prints what it is
// told.
int RunLive(Engine& engine, const Options& o, const ProfileSource& profile) {
    if (!StartWithProfile(engine, profile, o.pollMs)) return 1;
    wprintf(L"Mapping for %ld s: bring a program to the front and use the controller\n", o.liveSeconds);
    PumpFor(static_cast<DWORD>(o.liveSeconds) * 1000);
    engine.End();
    FreeLibrary(engine.dll);
    wprintf(L"Done\n");
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    startTick = GetTickCount();
    std::wstring folder = Folder();
    if (argc == 3 && std::wstring(argv[1]) == L"--install-pad") return InstallPad(folder, argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"--remove-pad") return RemovePad(argv[2]);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        wprintf(L"usage: orvane_demo [--profile FILE] [--scenario FILE] [--live SECONDS] [--poll MS]\n"
                L"       orvane_demo --install-pad GAME.exe | --remove-pad GAME.exe\n"
                L"  --poll MS  poll the controllers every MS milliseconds, 1 to 15 (default 15)\n");
        return 2;
    }
    ProfileSource profile;
    if (!profile.Read(options, folder)) return 1;
    Engine engine;
    if (!engine.Load(startTick)) {
        wprintf(L"cannot load OrvaneRun.dll or one of its exports (error %lu)\n", GetLastError());
        return 1;
    }
    if (options.liveSeconds >= 0) return RunLive(engine, options, profile);

    std::vector<VJoyStep> scenario;
    if (!ReadScript(options.scenario.empty() ? folder + L"demo.txt" : options.scenario, scenario)) return 1;
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(1)) {
        wprintf(L"cannot publish the virtual controller\n");
        return 1;
    }
    // The target's and the game's records count from the demo's start.
    SetEnvironmentVariableW(L"ORVANE_RECORD_EPOCH", std::to_wstring(startTick).c_str());
    Child target, game;
    std::wstring targetRecord = TempPath(L"target"), gameRecord = TempPath(L"game");
    if (!game.Start(L"\"" + folder + L"game_probe.exe\" \"" + gameRecord + L"\" --ms 40000") ||
        !target.Start(L"\"" + folder + L"target_window.exe\" \"" + targetRecord + L"\" --seconds 40")) {
        wprintf(L"cannot start the target window or the game probe\n");
        return 1;
    }
    // The target in front before the engine starts: it starts previewing
    // until it first sees who is in front.
    HWND front = WaitForRecordWindow(targetRecord);
    if (!front || GetForegroundWindow() != front) {
        wprintf(L"the target window did not come to the front\n");
        return 1;
    }
    if (!StartWithProfile(engine, profile, options.pollMs)) return 1;
    PumpFor(600);  // the engine looks at the foreground every half second
    wprintf(L"Playing the scenario (%u steps) with the target window in front\n",
            static_cast<unsigned>(scenario.size()));
    std::vector<Line> played;
    PlayPumping(driver, scenario, &played);
    driver.Centre(0);
    Sleep(300);

    // Preview: the host's own window in front; nothing is injected, the
    // callbacks receive the values.
    HostFrontWindow window;
    engine.SetMainHWND(window.Handle());
    window.Front();
    played.push_back({GetTickCount() - startTick, "host    the host's window in front"});
    PumpFor(1500);  // the engine looks at the foreground every half second
    RecordLive(true);
    wprintf(L"Previewing with the host's window in front\n");
    std::vector<VJoyStep> preview;
    std::string error;
    ParseVJoyScript("t=0 button 2 down\nt=400 button 2 up x=1000\nt=900 x=0 rx=700\nt=1400 rx=0\nt=1600 centre\n",
                    preview, error);
    PlayPumping(driver, preview, &played);
    PumpFor(300);
    RecordLive(false);
    engine.End();
    if (front && IsWindow(front)) PostMessageW(front, WM_CLOSE, 0, 0);
    target.Wait(5000);
    game.Kill();

    wprintf(L"\nTimeline (ms since the demo started)\n");
    PrintTimeline(played, ReadLines(targetRecord), ReadLines(gameRecord), 0, 0);
    wprintf(L"\nLive values the host received in preview\n");
    for (const std::string& l : LiveLines()) wprintf(L"  %hs\n", l.c_str());
    DeleteFileW(targetRecord.c_str());
    DeleteFileW(gameRecord.c_str());
    FreeLibrary(engine.dll);
    wprintf(L"\nDone in %lu ms\n", GetTickCount() - startTick);
    return 0;
}
