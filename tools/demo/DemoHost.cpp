// The demo host: a console program that integrates OrvaneRun.dll as any host
// would. It registers every callback, starts the engine, builds a sample
// profile through the exports, binds it to the target window program and
// plays a scenario on the virtual controller. Then it prints what the target
// window received and what a game with OrvanePad read from the virtual pad,
// and finally the live values the host itself received in preview.
//
//   orvane_demo [scenario file]     (default: demo.txt beside the program)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "DemoRecords.h"
#include "VJoyDriver.h"
#include "VJoyScript.h"
#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Get(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// What the callbacks received while previewing, in arrival order.
std::mutex liveMutex;
std::vector<std::string> live;
bool recording = false;
DWORD startTick = 0;

void Live(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> g(liveMutex);
    if (!recording) return;
    // Held values repeat; a line is kept only when it differs from the last.
    std::string line = text;
    if (!live.empty() && live.back().substr(live.back().find(' ') + 1) == line) return;
    live.push_back(std::to_string(GetTickCount() - startTick) + " " + line);
}

int32_t __stdcall OnStatus(const wchar_t* text) {
    wprintf(L"  status: %ls\n", text);
    return 0;
}
int32_t __stdcall OnDeviceChange() {
    wprintf(L"  controllers changed\n");
    return 0;
}
int32_t __stdcall OnProfilePage(const wchar_t* profile, const wchar_t* second, const wchar_t* third) {
    wprintf(L"  profile/page: %ls %ls %ls\n", profile, second ? second : L"", third ? third : L"");
    return 0;
}
int32_t __stdcall OnReport(int32_t value) {
    Live("report %d", value);
    return 0;
}
int32_t __stdcall OnXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                           int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    Live("axes   joy=%d x=%d y=%d z=%d rx=%d ry=%d rz=%d", joyId, x, y, z, rx, ry, rz);
    return 0;
}
int32_t __stdcall OnPair(int32_t joyId, int32_t, int32_t, int32_t, int32_t, int32_t a0, int32_t, int32_t l0,
                         int32_t a1, int32_t, int32_t l1) {
    Live("sticks joy=%d left angle=%d length=%d right angle=%d length=%d", joyId, a0, l0, a1, l1);
    return 0;
}
int32_t __stdcall OnSliderTrigger(int32_t joyId, int32_t s0, int32_t s1, int32_t, int32_t) {
    Live("slider joy=%d s0=%d s1=%d", joyId, s0, s1);
    return 0;
}
int32_t __stdcall OnPov(int32_t joyId, int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t, int32_t, int32_t,
                        int32_t) {
    Live("hats   joy=%d %d %d %d %d", joyId, d0, d1, d2, d3);
    return 0;
}
int32_t __stdcall OnButton(int32_t joyId, uint32_t mask, const uint8_t*, const int32_t*) {
    Live("button joy=%d held=%08lX", joyId, static_cast<unsigned long>(mask));
    return 0;
}
int32_t __stdcall OnAction(const wchar_t* profile, const wchar_t* page, const uint8_t* keys, int32_t keyCount,
                           int32_t speedX, int32_t speedY, int32_t, int32_t, int32_t, int32_t, const uint8_t*,
                           int32_t buttonCount) {
    std::string held;
    for (int32_t i = 0; i < keyCount; ++i) held += " " + KeyName(keys[i]);
    Live("action %ls/%ls keys:%s mouse speed=%d,%d buttons=%d", profile, page, held.empty() ? " none" : held.c_str(),
         speedX, speedY, buttonCount);
    return 0;
}
int32_t __stdcall OnLaunch(const wchar_t*, const wchar_t*, const wchar_t* program) {
    Live("launch %ls", program);
    return 0;
}

struct Engine {
    HMODULE dll = nullptr;
    ORV_BOOL (*Begin)() = nullptr;
    ORV_BOOL (*End)() = nullptr;
    ORV_BOOL (*Report)(int) = nullptr;
    void (*SetMainHWND)(ORV_HWND) = nullptr;
    decltype(&API_AddProfile) AddProfile = nullptr;
    decltype(&API_AddPage) AddPage = nullptr;
    decltype(&API_AddFunction) AddFunction = nullptr;
    decltype(&API_AddProcess) AddProcess = nullptr;
    decltype(&API_SetProfile) SetProfile = nullptr;
    decltype(&API_GetJoystickCount) JoystickCount = nullptr;

    bool Load() {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        if (!dll) return false;
        Begin = Get<decltype(Begin)>(dll, "API_BeginOrv");
        End = Get<decltype(End)>(dll, "API_EndOrv");
        Report = Get<decltype(Report)>(dll, "API_ReportOrv");
        SetMainHWND = Get<decltype(SetMainHWND)>(dll, "API_SetMainHWND");
        AddProfile = Get<decltype(AddProfile)>(dll, "API_AddProfile");
        AddPage = Get<decltype(AddPage)>(dll, "API_AddPage");
        AddFunction = Get<decltype(AddFunction)>(dll, "API_AddFunction");
        AddProcess = Get<decltype(AddProcess)>(dll, "API_AddProcess");
        SetProfile = Get<decltype(SetProfile)>(dll, "API_SetProfile");
        JoystickCount = Get<decltype(JoystickCount)>(dll, "API_GetJoystickCount");
        Get<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus")(OnStatus);
        Get<void (*)(OrvOnDeviceChange)>(dll, "SetCBOnDeviceChange")(OnDeviceChange);
        Get<void (*)(OrvOnProfilePage)>(dll, "SetCBOnProfilePage")(OnProfilePage);
        Get<void (*)(OrvOnReport)>(dll, "SetCBOnReport")(OnReport);
        Get<void (*)(OrvOnXYZRot)>(dll, "SetCBOnXYZRot")(OnXYZRot);
        Get<void (*)(OrvOnPair)>(dll, "SetCBOnPair")(OnPair);
        Get<void (*)(OrvOnSliderTrigger)>(dll, "SetCBOnSliderTrigger")(OnSliderTrigger);
        Get<void (*)(OrvOnPov)>(dll, "SetCBOnPov")(OnPov);
        Get<void (*)(OrvOnButton)>(dll, "SetCBOnButton")(OnButton);
        Get<void (*)(OrvOnAction)>(dll, "SetCBOnAction")(OnAction);
        Get<void (*)(OrvOnLaunch)>(dll, "SetCBOnLaunch")(OnLaunch);
        return Begin && End && Report && SetMainHWND && AddProfile && AddPage && AddFunction && AddProcess &&
               SetProfile && JoystickCount;
    }
};

constexpr const wchar_t* kProfile = L"demo";
const int32_t kKeys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS));
const int32_t kMouse = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_MOUSE));

bool AddKey(Engine& e, const wchar_t* page, uint32_t code, uint32_t keys, uint32_t extra = 0, uint32_t links = 0) {
    return e.AddFunction(kProfile, page, static_cast<int32_t>(code), kKeys | static_cast<int32_t>(extra),
                         static_cast<int32_t>(links), static_cast<int32_t>(keys), 0, 0, ORV_NO_POSITION, 0, 0) >= 0;
}
bool AddMove(Engine& e, const wchar_t* page, uint32_t code, int dx, int dy) {
    return e.AddFunction(kProfile, page, static_cast<int32_t>(code), kMouse, 0,
                         static_cast<int32_t>(ORV_MOUSE_BLOCK(dx, dy, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0) >= 0;
}

// The sample profile, the one the scenario plays against:
//   page "main" (pad 0 for the game): left stick as a four-way pair on
//   W/A/S/D, right stick moves the mouse, button 2 the chord Shift+K,
//   button 3 E, button 1 J (with modifier button 5 held: M), slider 0 past
//   half F, hat up/right the arrow keys, button 6 switches to page "alt"
//   while held; everything else passes through to the virtual pad.
//   page "alt": the left stick on the arrow keys instead.
bool BuildSample(Engine& e, const std::wstring& targetPath) {
    const uint32_t fourWay = ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_SECTOR_WIDE);
    if (e.AddProfile(kProfile, L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L"") < 0) return false;
    const int32_t threshold = static_cast<int32_t>(ORV_THRESHOLD_WORD(50, 0));
    if (e.AddPage(kProfile, L"main", 0, static_cast<int32_t>(fourWay), 0, 0, 0, threshold, 0) < 0) return false;
    if (e.AddPage(kProfile, L"alt", 0, static_cast<int32_t>(fourWay), 0, 0, 0, threshold, 0) < 0) return false;
    const uint32_t subs[4] = {ORV_SUB_UP, ORV_SUB_LEFT, ORV_SUB_DOWN, ORV_SUB_RIGHT};
    const uint8_t wasd[4] = {'W', 'A', 'S', 'D'};
    const uint8_t arrows[4] = {VK_UP, VK_LEFT, VK_DOWN, VK_RIGHT};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        ok = ok && AddKey(e, L"main", ORV_TRIGGER(ORV_CLASS_PAIR0, subs[i]), ORV_KEYS(wasd[i], 0, 0, 0));
        ok = ok && AddKey(e, L"alt", ORV_TRIGGER(ORV_CLASS_PAIR0, subs[i]), ORV_KEYS(arrows[i], 0, 0, 0));
    }
    ok = ok && AddMove(e, L"main", ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_POSITIVE), 8, 0);
    ok = ok && AddMove(e, L"main", ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_NEGATIVE), -8, 0);
    ok = ok && AddMove(e, L"main", ORV_TRIGGER(ORV_CLASS_RY, ORV_SUB_POSITIVE), 0, 8);
    ok = ok && AddMove(e, L"main", ORV_TRIGGER(ORV_CLASS_RY, ORV_SUB_NEGATIVE), 0, -8);
    ok = ok && AddKey(e, L"main", ORV_BUTTON(2), ORV_KEYS(VK_SHIFT, 'K', 0, 0));
    ok = ok && AddKey(e, L"main", ORV_BUTTON(3), ORV_KEYS('E', 0, 0, 0));
    ok = ok && AddKey(e, L"main", ORV_BUTTON(1), ORV_KEYS('J', 0, 0, 0));
    ok = ok && AddKey(e, L"main", ORV_BUTTON(1), ORV_KEYS('M', 0, 0, 0), ORV_ACTION_MODIFIER1,
                      ORV_LINK_WORD(5, 0, 0, 0));
    ok = ok && AddKey(e, L"main", ORV_TRIGGER(ORV_CLASS_SLIDER0, ORV_SUB_POSITIVE), ORV_KEYS('F', 0, 0, 0),
                      ORV_ACTION_THRESHOLD1);
    ok = ok && AddKey(e, L"main", ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_UP), ORV_KEYS(VK_UP, 0, 0, 0));
    ok = ok && AddKey(e, L"main", ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_RIGHT), ORV_KEYS(VK_RIGHT, 0, 0, 0));
    // The page switch acts at step 0, the press; the release returns.
    ok = ok && e.AddFunction(kProfile, L"main", static_cast<int32_t>(ORV_BUTTON(6)),
                             static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) |
                                                  ORV_ACTION_SPECIAL_STEP(1)),
                             static_cast<int32_t>(ORV_LINK_WORD(0, 0, 0, 1)), 0, 0, 0, ORV_NO_POSITION, 0, 0) >= 0;
    ok = ok && e.AddFunction(kProfile, L"alt", static_cast<int32_t>(ORV_BUTTON(6)),
                             static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_ON_RELEASE) |
                                                  ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) | ORV_ACTION_SPECIAL_STEP(1)),
                             static_cast<int32_t>(ORV_LINK_WORD(0, 0, 0, 0)), 0, 0, 0, ORV_NO_POSITION, 0, 0) >= 0;
    ok = ok && e.AddProcess(targetPath.c_str(), L"Target window", kProfile) >= 0;
    return ok && e.SetProfile(kProfile);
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

// Plays steps while handling this thread's messages, so the host's window
// stays responsive in front.
void PlayPumping(VJoyDriver& driver, const std::vector<VJoyStep>& steps) {
    DWORD start = GetTickCount();
    for (const VJoyStep& step : steps) {
        while (GetTickCount() - start < step.timeMs) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(5);
        }
        ApplyVJoyStep(driver, step);
    }
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    startTick = GetTickCount();
    std::wstring folder = Folder();
    std::vector<VJoyStep> scenario;
    if (!ReadScript(argc > 1 ? argv[1] : folder + L"demo.txt", scenario)) return 1;
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(1)) {
        wprintf(L"cannot publish the virtual controller\n");
        return 1;
    }
    Engine engine;
    if (!engine.Load()) {
        wprintf(L"cannot load OrvaneRun.dll or one of its exports (error %lu)\n", GetLastError());
        return 1;
    }
    Child target, game;
    std::wstring targetRecord = TempPath(L"target"), gameRecord = TempPath(L"game");
    if (!game.Start(L"\"" + folder + L"game_probe.exe\" \"" + gameRecord + L"\" --ms 40000") ||
        !target.Start(L"\"" + folder + L"target_window.exe\" \"" + targetRecord + L"\" --seconds 40")) {
        wprintf(L"cannot start the target window or the game probe\n");
        return 1;
    }
    wprintf(L"Starting the engine\n");
    if (!engine.Begin()) return 1;
    engine.Report(1);
    wprintf(L"  %d controller(s)\n", engine.JoystickCount());
    if (!BuildSample(engine, folder + L"target_window.exe")) {
        wprintf(L"cannot build the sample profile\n");
        engine.End();
        return 1;
    }
    HWND front = WaitForRecordWindow(targetRecord);
    wprintf(L"Playing the scenario (%u steps) with the target window in front\n",
            static_cast<unsigned>(scenario.size()));
    PlayVJoyScript(driver, scenario);
    driver.Centre(0);
    Sleep(300);

    // Preview: the host's own window in front; nothing is injected, the
    // callbacks receive the values.
    HostFrontWindow window;
    engine.SetMainHWND(window.Handle());
    window.Front();
    PumpFor(1000);  // the engine looks at the foreground every half second
    {
        std::lock_guard<std::mutex> g(liveMutex);
        recording = true;
    }
    wprintf(L"Previewing with the host's window in front\n");
    std::vector<VJoyStep> preview;
    std::string error;
    ParseVJoyScript("t=0 button 2 down\nt=400 button 2 up x=1000\nt=900 x=0 rx=700\nt=1400 rx=0\nt=1600 centre\n",
                    preview, error);
    PlayPumping(driver, preview);
    PumpFor(300);
    {
        std::lock_guard<std::mutex> g(liveMutex);
        recording = false;
    }
    engine.End();
    if (front && IsWindow(front)) PostMessageW(front, WM_CLOSE, 0, 0);
    target.Wait(5000);
    game.Kill();

    wprintf(L"\nTimeline (ms since each program started)\n");
    PrintTimeline(ReadLines(targetRecord), ReadLines(gameRecord), target.StartTick() - startTick,
                  game.StartTick() - startTick);
    wprintf(L"\nLive values the host received in preview\n");
    for (const std::string& l : live) wprintf(L"  %hs\n", l.c_str());
    DeleteFileW(targetRecord.c_str());
    DeleteFileW(gameRecord.c_str());
    FreeLibrary(engine.dll);
    wprintf(L"\nDone in %lu ms\n", GetTickCount() - startTick);
    return 0;
}
