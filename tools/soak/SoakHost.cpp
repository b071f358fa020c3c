// The soak run: one host process drives OrvaneRun.dll from three threads
// with random valid and invalid calls of every export, while the virtual
// controllers change every element of two joysticks at full rate, the
// target window and the host's own window take the front in turn, and a
// game with OrvanePad queries the pads from 8 threads. A watchdog fails the
// run when a call or the flow of live reports stalls for over 5 s.
//
//   orvane_soak [seconds] [--poll MS]   (default 600 s, the engine's 15 ms)
//
// --poll sets the controllers' poll period, 1 to 15 ms, before every Begin.
// At the end every key and mouse button pressed at the target has its up
// (or, for a key, the target lost the focus after it: the up then reaches
// the window in front, or none while the front changes hands), every press
// the system took in has its release (low-level hooks count them), nothing
// is held in the system's key state, the host's handle and thread
// counts are back where they were after a first start and end, and its
// committed private memory grew by less than kPrivateGrowthBound and the
// bytes in use in its heaps by less than kHeapGrowthBound. One summary line;
// the exit code is 0 only when everything held.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "SoakCallbacks.h"
#include "SoakConfig.h"
#include "SoakControl.h"
#include "SoakFigures.h"
#include "SoakHelpers.h"
#include "SoakHostWindow.h"
#include "SoakInjected.h"
#include "SoakJoy.h"
#include "SoakPairs.h"
#include "SoakState.h"
#include "SoakWatchdog.h"
#include "VJoyDriver.h"
#include "support/HostWindow.h"

namespace {
constexpr SIZE_T kPrivateGrowthBound = 4u << 20;
// What may stay allocated in the heaps after the run that was not before.
constexpr SIZE_T kHeapGrowthBound = 1u << 20;

SoakState soak;
DWORD epoch = 0;
int32_t pollMs = 0;  // 0: the engine's default period
Helpers helpers;

void Assign(Dice& d) {
    for (int index = 0; index < 2; ++index)
        Timed(soak, soak.lifeSlot, "API_SetAssignJoyLimit", [&] {
            return soak.api.API_SetAssignJoyLimit(index, index, d.Between(0, 10), 99, 100, 0, 0);
        });
}

// Begin, the main window, the configuration, reports on. False when Begin failed.
bool StartEngine(Dice& d, const std::wstring& targetProgram) {
    SoakExports& api = soak.api;
    if (pollMs) {
        ORV_BOOL set = Timed(soak, soak.lifeSlot, "API_SetPollPeriod", [&] { return api.API_SetPollPeriod(pollMs); });
        if (set != 1) soak.Wrong("API_SetPollPeriod before Begin", set);
    }
    ORV_BOOL begun = Timed(soak, soak.lifeSlot, "API_BeginOrv", [&] { return api.API_BeginOrv(); });
    if (!begun) {
        soak.Wrong("API_BeginOrv after API_EndOrv", 0);
        return false;
    }
    Timed(soak, soak.lifeSlot, "API_SetMainHWND", [&] { api.API_SetMainHWND(soak.hostWindow); return 0; });
    BuildConfiguration(soak, soak.lifeSlot, d, targetProgram);
    Timed(soak, soak.lifeSlot, "API_ReportOrv", [&] { return api.API_ReportOrv(1); });
    if (d.Chance(30)) {
        ORV_BOOL again = Timed(soak, soak.lifeSlot, "API_BeginOrv", [&] { return api.API_BeginOrv(); });
        if (again) soak.Wrong("API_BeginOrv while started", again);
    }
    soak.started.store(true);
    soak.FlowChanged();
    return true;
}

void EndEngine() {
    SoakExports& api = soak.api;
    soak.started.store(false);
    soak.FlowChanged();
    ORV_BOOL ended = Timed(soak, soak.lifeSlot, "API_EndOrv", [&] { return api.API_EndOrv(); });
    if (ended != 1) soak.Wrong("API_EndOrv", ended);
}

// After End the started gate is closed for every export that needs it.
void CheckClosedGate(Dice& d) {
    SoakExports& api = soak.api;
    auto expect = [&](const char* name, long failure, auto call) {
        long got = static_cast<long>(Timed(soak, soak.lifeSlot, name, call));
        if (got != failure) soak.Wrong(name, got);
    };
    switch (d.Below(6)) {
    case 0: expect("API_GetJoystickCount", -1, [&] { return api.API_GetJoystickCount(); }); break;
    case 1: expect("API_ControlOrv", 0, [&] { return api.API_ControlOrv(1); }); break;
    case 2: expect("API_UpdateJoystick", 0, [&] { return api.API_UpdateJoystick(); }); break;
    case 3: expect("API_UpdateOrv", 0, [&] { return api.API_UpdateOrv(); }); break;
    case 4: expect("API_ReportOrv", 0, [&] { return api.API_ReportOrv(1); }); break;
    default: expect("API_AddProfile", -1, [&] { return api.API_AddProfile(L"closed", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""); }); break;
    }
}

bool TakeFront(HWND window) { return BringToFront(window); }

// One started period: the front changes hands, controllers change, now and
// then the joystick input or the whole engine restarts.
void RunCycle(Dice& d, DWORD until, const std::wstring& targetProgram, unsigned long& fronts) {
    SoakExports& api = soak.api;
    DWORD nextFront = GetTickCount();
    bool hostNext = d.Chance(50);
    while (GetTickCount() - until > 0x80000000u) {
        MSG msg;
        bool deviceChange = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == nullptr && msg.message == kDeviceChangeMessage) {
                deviceChange = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (deviceChange || d.Below(4000) == 0) {
            // The device-change answer: the joystick input restarts here.
            soak.FlowChanged();
            Timed(soak, soak.lifeSlot, "API_UpdateJoystick", [&] { return api.API_UpdateJoystick(); });
            Assign(d);
            soak.FlowChanged();
        }
        if (d.Below(6000) == 0) {
            soak.started.store(false);
            soak.FlowChanged();
            Timed(soak, soak.lifeSlot, "API_UpdateOrv", [&] { return api.API_UpdateOrv(); });
            Timed(soak, soak.lifeSlot, "API_SetMainHWND", [&] { api.API_SetMainHWND(soak.hostWindow); return 0; });
            BuildConfiguration(soak, soak.lifeSlot, d, targetProgram);
            soak.started.store(true);
            soak.FlowChanged();
        }
        if (GetTickCount() - nextFront < 0x80000000u) {
            TakeFront(hostNext ? soak.hostWindow : helpers.targetWindow);
            ++fronts;
            hostNext = !hostNext;
            nextFront = GetTickCount() + static_cast<DWORD>(d.Between(2000, 6000));
        }
        Sleep(2);
    }
}

// A whole number from `min` to `max`, or -1.
long ParseNumber(const wchar_t* text, long min, long max) {
    wchar_t* end = nullptr;
    long value = std::wcstol(text, &end, 10);
    return !*text || *end || value < min || value > max ? -1 : value;
}

// The run's seconds, and the poll period into `pollMs`; -1 when the command
// line is not understood.
long ParseArgs(int argc, wchar_t** argv) {
    long seconds = 600;
    int i = 1;
    if (i < argc && std::wcscmp(argv[i], L"--poll") != 0) seconds = ParseNumber(argv[i++], 10, 7 * 24 * 3600);
    if (i + 1 < argc && std::wcscmp(argv[i], L"--poll") == 0) {
        const long ms = ParseNumber(argv[i + 1], 1, 15);
        if (ms < 0) return -1;
        pollMs = static_cast<int32_t>(ms);
        i += 2;
    }
    return i == argc ? seconds : -1;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    long seconds = ParseArgs(argc, argv);
    if (seconds < 0) {
        printf("usage: orvane_soak [seconds, at least 10] [--poll MS, 1 to 15]\n");
        return 2;
    }
    epoch = GetTickCount();
    SetEnvironmentVariableW(L"ORVANE_RECORD_EPOCH", std::to_wstring(epoch).c_str());
    soak.lifeSlot.thread = "start-and-end";
    soak.configSlot.thread = "configuration";
    soak.controlSlot.thread = "control";
    soak.lifeThreadId = GetCurrentThreadId();
    Dice dice(GetTickCount() ^ 0x11FEu);

    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(2) || !driver.Centre(0) || !driver.Centre(1)) {
        printf("soak: cannot open the virtual controllers\n");
        return 1;
    }
    const char* missing = nullptr;
    if (!soak.api.Load(&missing)) {
        printf("soak: cannot load %s\n", missing);
        return 1;
    }
    RegisterCallbacks(soak);
    InjectedInput injected;
    if (!injected.Start()) {
        printf("soak: cannot hook the keyboard and mouse input\n");
        return 1;
    }
    soak.hostWindow = CreateHostWindow(epoch);
    const DWORD warmUpMs = 4000;
    if (!soak.hostWindow || !helpers.Start(static_cast<DWORD>(seconds) * 1000u + warmUpMs)) {
        printf("soak: cannot start the host window, the target window or the game\n");
        helpers.Close();
        return 1;
    }
    const std::wstring targetProgram = ExeFolder() + L"target_window.exe";
    // The pointer rests in the target's client area: mouse buttons land there.
    SetCursorPos((helpers.client.left + helpers.client.right) / 2, (helpers.client.top + helpers.client.bottom) / 2);

    std::atomic<bool> joyRest{false}, joyStop{false};
    std::atomic<unsigned long> joyChanges{0};
    std::thread joy([&] { RunJoyThread(driver, joyRest, joyStop, joyChanges); });
    Watchdog watchdog(soak, helpers, epoch);
    std::thread watcher([&] { watchdog.Run(); });

    std::thread config([&] { RunConfigThread(soak, targetProgram); });
    std::thread control([&] { RunControlThread(soak); });
    WaitFor([&] { return soak.idleThreads.load() == 2; });

    // A first start and end: what stays loaded after it is not a leak.
    unsigned long cycles = 0, fronts = 0;
    if (StartEngine(dice, targetProgram)) {
        RunCycle(dice, GetTickCount() + warmUpMs, targetProgram, fronts);
        EndEngine();
    }
    PumpFor(200);
    const ProcessFigures before = MeasureProcess();

    soak.go.store(true);
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds) * 1000u;
    SIZE_T halfway = 0;
    while (GetTickCount() - deadline > 0x80000000u) {
        if (StartEngine(dice, targetProgram)) {
            DWORD until = GetTickCount() + static_cast<DWORD>(dice.Between(3000, 12000));
            if (until - deadline < 0x80000000u) until = deadline;
            RunCycle(dice, until, targetProgram, fronts);
        }
        EndEngine();
        ++cycles;
        // Halfway, for the trend: settling shows as growth early on only.
        // Measured as at the end: a second after End, the stacks of the
        // engine's threads given back.
        if (!halfway && deadline - GetTickCount() < static_cast<DWORD>(seconds) * 500u) {
            PumpFor(1000);
            halfway = CountPrivateBytes();
        }
        CheckClosedGate(dice);
        PumpFor(static_cast<DWORD>(dice.Between(0, 300)));
    }
    soak.go.store(false);
    WaitFor([&] { return soak.idleThreads.load() == 2; }, 30000);

    // Everything at rest, one last start, then the end that must leave
    // nothing held.
    joyRest.store(true);
    if (StartEngine(dice, targetProgram)) {
        TakeFront(helpers.targetWindow);
        PumpFor(1500);
    }
    EndEngine();
    PumpFor(1000);
    const ProcessFigures after = MeasureProcess();
    bool gameDone = WaitFor([&] { return helpers.LastGame("done").ms != 0; }, 20000);
    RecordLine gameEnd = helpers.LastGame("done");
    watchdog.stop.store(true);
    watcher.join();
    soak.stop.store(true);
    config.join();
    control.join();
    joyStop.store(true);
    joy.join();

    // What was pressed at the target and the host's window. A target that
    // lags under load may not have taken its last key-ups from its queue
    // yet: what is still unpaired is read again for a while before it counts.
    auto collect = [&] {
        std::vector<InputMessage> input;
        for (const RecordLine& l : ReadRecord(helpers.targetRecord)) {
            // Ordered by when each input was sent, as the host window's are:
            // a target that falls behind stamps its lines late, and a key-up
            // that went to the host's window after a front change would
            // otherwise seem to come before the target's key-down.
            const long sent = l.Number("sent", 10, -1);
            const unsigned long ms = sent >= 0 ? static_cast<unsigned long>(sent) : l.ms;
            bool key = l.word == "keydown" || l.word == "keyup";
            bool button = l.word == "buttondown" || l.word == "buttonup";
            if (key) {
                input.push_back({ms, KeyName(static_cast<unsigned long>(l.Number("vk", 16))), l.word == "keydown", true});
            } else if (button) {
                input.push_back({ms,
                                 "button " + l.text.substr(l.text.find(' ') + 1,
                                                           l.text.find(" x=") - l.text.find(' ') - 1),
                                 l.word == "buttondown", true});
            } else if (l.word == "unfocus") {
                // When the target took it: every key it had down before.
                input.push_back({l.ms, kFocusLost, false, true});
            }
        }
        AddHostInput(input);
        std::stable_sort(input.begin(), input.end(),
                         [](const InputMessage& a, const InputMessage& b) { return a.ms < b.ms; });
        return PairUp(input);
    };
    PairResult pairs = collect();
    const DWORD since = GetTickCount();
    const bool late = !pairs.unpaired.empty();
    while (!pairs.unpaired.empty() && GetTickCount() - since < 10000) {
        PumpFor(250);
        pairs = collect();
    }
    if (late && pairs.unpaired.empty())
        printf("soak: the last releases reached the target %lu ms after the first look\n", GetTickCount() - since);
    std::vector<int> held;
    for (int vk = 1; vk < 255; ++vk)
        if (GetAsyncKeyState(vk) & 0x8000) held.push_back(vk);
    injected.Stop();
    const std::vector<std::string> stillDown = injected.StillDown();
    helpers.Close();
    soak.api.Unload();

    for (const std::string& u : pairs.unpaired) printf("soak: never released: %s\n", u.c_str());
    for (int vk : held) printf("soak: still held in the key state: vk %02X\n", vk);
    for (const std::string& d : stillDown) printf("soak: injected and never released: %s\n", d.c_str());
    bool handlesBack = after.handles <= before.handles;
    bool threadsBack = after.threads <= before.threads;
    bool memoryBounded = after.privateBytes <= before.privateBytes + kPrivateGrowthBound &&
                         after.heapBytes <= before.heapBytes + kHeapGrowthBound;
    bool gameOk = gameDone && gameEnd.Number("errors") == 0 && gameEnd.Number("stalled") == 0;
    bool exercised = pairs.paired > 0 && injected.Presses() > 0 && soak.events.load() > 0 && gameEnd.Number("calls") > 0;
    bool ok = soak.stalls.load() == 0 && soak.wrongResults.load() == 0 && pairs.unpaired.empty() && held.empty() &&
              stillDown.empty() && handlesBack && threadsBack && memoryBounded && gameOk && exercised;
    printf("soak: %ld s at a %d ms poll period, %lu cycles, calls %lu (wrong results %lu), events %lu in %lu s of preview, notices %lu, joystick changes %lu, "
           "fronts %lu, keys and buttons paired %lu (unpaired %u, held %u), injected presses %lu releases %lu (still down %u), stalls %lu, game calls %ld (errors %ld, longest %ld ms), "
           "handles %lu -> %lu, threads %lu -> %lu, private bytes %lu KiB -> %lu KiB halfway -> %lu KiB, heap in use %lu KiB -> %lu KiB: %s\n",
           seconds, pollMs ? static_cast<int>(pollMs) : 15, cycles, soak.calls.load(), soak.wrongResults.load(), soak.events.load(),
           static_cast<unsigned long>(watchdog.flowMs / 1000), soak.notices.load(),
           joyChanges.load(), fronts, pairs.paired, static_cast<unsigned>(pairs.unpaired.size()),
           static_cast<unsigned>(held.size()), injected.Presses(), injected.Releases(),
           static_cast<unsigned>(stillDown.size()), soak.stalls.load(), gameEnd.Number("calls", 10, -1),
           gameEnd.Number("errors", 10, -1), gameEnd.Number("maxms", 10, -1), static_cast<unsigned long>(before.handles),
           static_cast<unsigned long>(after.handles), static_cast<unsigned long>(before.threads),
           static_cast<unsigned long>(after.threads), static_cast<unsigned long>(before.privateBytes >> 10),
           static_cast<unsigned long>(halfway >> 10), static_cast<unsigned long>(after.privateBytes >> 10),
           static_cast<unsigned long>(before.heapBytes >> 10), static_cast<unsigned long>(after.heapBytes >> 10), ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
