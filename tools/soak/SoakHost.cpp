// The soak run: one host process drives OrvaneRun.dll from three threads
// with random valid and invalid calls of every export, while the virtual
// controllers change every element of two joysticks at full rate, the
// target window and the host's own window take the front in turn, and a
// game with OrvanePad queries the pads from 8 threads. A watchdog fails the
// run when a call or the flow of live reports stalls for over 5 s.
//
//   orvane_soak [seconds]          (default 600)
//
// At the end every key and mouse button pressed at the target has its up,
// nothing is held in the system's key state, the host's handle and thread
// counts are back where they were after a first start and end, and its
// private bytes grew by less than kPrivateGrowthBound. One summary line;
// the exit code is 0 only when everything held.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "RecordFile.h"
#include "SoakCallbacks.h"
#include "SoakConfig.h"
#include "SoakControl.h"
#include "SoakFigures.h"
#include "SoakJoy.h"
#include "SoakPairs.h"
#include "SoakState.h"
#include "VJoyDriver.h"
#include "support/ChildProcess.h"
#include "support/HostWindow.h"
#include "support/RecordLines.h"

namespace {
constexpr SIZE_T kPrivateGrowthBound = 4u << 20;
constexpr int kGameThreads = 8;
constexpr DWORD kGiveUpMs = 60000;

SoakState soak;
DWORD epoch = 0;
// What reached the host's window (its thread only): per key and button the
// latest down and up, all the pairing needs of it, in fixed room so that the
// host's own bookkeeping does not grow its memory over the run.
struct Latest {
    unsigned long down = 0, up = 0;
    bool anyDown = false, anyUp = false;
};
Latest hostKeys[256];
Latest hostButtons[5];
const char* const kButtonNames[5] = {"left", "right", "middle", "x1", "x2"};

void HostInput(Latest& l, bool down) {
    unsigned long ms = static_cast<unsigned long>(static_cast<DWORD>(GetMessageTime()) - epoch);
    if (down) {
        l.down = std::max(l.down, ms);
        l.anyDown = true;
    } else {
        l.up = std::max(l.up, ms);
        l.anyUp = true;
    }
}

void AddLatest(std::vector<InputMessage>& input, const Latest& l, const std::string& what) {
    if (l.anyDown) input.push_back({l.down, what, true, false});
    if (l.anyUp) input.push_back({l.up, what, false, false});
}

void Log(const char* text) {
    printf("soak: %lu ms %s\n", static_cast<unsigned long>(GetTickCount() - epoch), text);
    fflush(stdout);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP:
        HostInput(hostKeys[wParam & 0xFF], msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN);
        return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: HostInput(hostButtons[0], msg == WM_LBUTTONDOWN); return 0;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: HostInput(hostButtons[1], msg == WM_RBUTTONDOWN); return 0;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: HostInput(hostButtons[2], msg == WM_MBUTTONDOWN); return 0;
    case WM_XBUTTONDOWN: case WM_XBUTTONUP:
        HostInput(hostButtons[GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 3 : 4], msg == WM_XBUTTONDOWN);
        return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND CreateHostWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneSoakHost";
    RegisterClassW(&wc);
    // Beside the target window, never over the pointer parked in it.
    return CreateWindowExW(0, wc.lpszClassName, L"Orvane soak host", WS_POPUP | WS_VISIBLE, 940, 100, 300, 300,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == nullptr && msg.message == kDeviceChangeMessage) continue;  // handled by the caller
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        Pump();
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

// The target window program and the game, both on the host's clock.
struct Helpers {
    ChildProcess target, game;
    std::wstring targetRecord, gameRecord;
    HWND targetWindow = nullptr;
    RECT client{};

    bool Start(DWORD gameMs) {
        targetRecord = TempRecordPath(L"soak_target");
        gameRecord = TempRecordPath(L"soak_game");
        if (!target.Start(L"\"" + ExeFolder() + L"target_window.exe\" \"" + targetRecord + L"\" --seconds 100000 --no-click-front"))
            return false;
        if (!WaitFor([&] { return FindTarget("ready") != nullptr; })) return false;
        RecordLine ready = *FindTarget("ready");
        targetWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ready.Number("hwnd", 16)));
        if (sscanf(ready.Value("client").c_str(), "%ld,%ld,%ld,%ld", &client.left, &client.top, &client.right,
                   &client.bottom) != 4)
            return false;
        if (!game.Start(L"\"" + ExeFolder() + L"game_probe.exe\" \"" + gameRecord + L"\" --ms " +
                        std::to_wstring(gameMs) + L" --threads " + std::to_wstring(kGameThreads)))
            return false;
        return WaitFor([&] { return !ReadRecord(gameRecord).empty(); });
    }
    const RecordLine* FindTarget(const char* word) {
        lines = ReadRecord(targetRecord);
        for (const RecordLine& l : lines)
            if (l.word == word) return &l;
        return nullptr;
    }
    // The game's latest line of that word, or an empty line.
    RecordLine LastGame(const char* word) const {
        RecordLine last;
        for (const RecordLine& l : ReadRecord(gameRecord))
            if (l.word == word) last = l;
        return last;
    }
    void Close() {
        if (targetWindow && IsWindow(targetWindow)) PostMessageW(targetWindow, WM_CLOSE, 0, 0);
        target.Wait(5000);
        target.Kill();
        game.Kill();
    }
    std::vector<RecordLine> lines;
};

Helpers helpers;

// The watchdog: a call running for over 5 s, a silence of the live reports
// for over 5 s while they should flow, or a game that stopped counting.
struct Watchdog {
    std::atomic<bool> stop{false};
    unsigned long eventStalls = 0, gameStalls = 0;
    DWORD flowMs = 0;  // how long live reports were expected

    void Run() {
        bool expected = false;
        DWORD expectedSince = 0;
        bool eventStalled = false, gameStalled = false;
        DWORD silentMs = 0, lastSeenEvent = 0;
        DWORD lastGameCheck = 0;
        while (!stop.load()) {
            Sleep(100);
            DWORD now = GetTickCount();
            for (CallSlot* slot : {&soak.lifeSlot, &soak.configSlot, &soak.controlSlot}) {
                DWORD since = slot->since.load();
                // A call begun after `now` was taken has run for no time.
                if (since && now - since >= 0x80000000u) since = 0;
                if (since && now - since > kGiveUpMs) {
                    // A call that never returns: nothing more can be learnt.
                    Log("giving up: a call has not returned for 60 s");
                    helpers.Close();
                    TerminateProcess(GetCurrentProcess(), 3);
                }
                if (since && now - since > kStallMs && !slot->reported.exchange(true)) {
                    ++soak.stalls;
                    char text[160];
                    snprintf(text, sizeof text, "stall: %s on the %s thread has run for %lu ms", slot->name.load(),
                             slot->thread, static_cast<unsigned long>(now - since));
                    Log(text);
                }
            }
            // Silence counts only while reports should flow, from a second
            // after they should start (the foreground watcher looks every
            // 500 ms); any report ends it.
            bool flow = soak.started.load() && !soak.reportsQuiet.load() &&
                        GetForegroundWindow() == soak.hostWindow;
            if (flow && !expected) expectedSince = now;
            expected = flow;
            DWORD settled = std::max({expectedSince + 1000, soak.flowChanged.load() + 1000, soak.reportsBack.load() + 300});
            bool counting = expected && now - settled < 0x80000000u;
            if (counting) flowMs += 100;
            DWORD event = soak.lastEvent.load();
            if (event != lastSeenEvent) {
                lastSeenEvent = event;
                silentMs = 0;
                eventStalled = false;
            } else if (counting) {
                silentMs += 100;
            }
            if (silentMs > kStallMs && !eventStalled) {
                eventStalled = true;
                ++eventStalls;
                ++soak.stalls;
                Log("stall: no live report for 5 s of the host's window in front with reports on");
            }
            if (now - lastGameCheck > 1000) {
                lastGameCheck = now;
                RecordLine alive = helpers.LastGame("alive");
                DWORD gameNow = now - epoch;
                bool late = alive.ms != 0 && gameNow - alive.ms > kStallMs && !helpers.LastGame("done").ms;
                if (late && !gameStalled) {
                    ++gameStalls;
                    ++soak.stalls;
                    Log("stall: the game's pad queries stopped reporting");
                }
                gameStalled = late;
            }
        }
    }
};

void Assign(Dice& d) {
    for (int index = 0; index < 2; ++index)
        Timed(soak, soak.lifeSlot, "API_SetAssignJoyLimit", [&] {
            return soak.api.API_SetAssignJoyLimit(index, index, d.Between(0, 10), 99, 100, 0, 0);
        });
}

// Begin, the main window, the configuration, reports on. False when Begin failed.
bool StartEngine(Dice& d, const std::wstring& targetProgram) {
    SoakExports& api = soak.api;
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

long ParseSeconds(int argc, wchar_t** argv) {
    if (argc < 2) return 600;
    wchar_t* end = nullptr;
    long seconds = std::wcstol(argv[1], &end, 10);
    if (!*argv[1] || *end || seconds < 10 || seconds > 7 * 24 * 3600) return -1;
    return seconds;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    long seconds = ParseSeconds(argc, argv);
    if (seconds < 0) {
        printf("usage: orvane_soak [seconds, at least 10]\n");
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
    soak.hostWindow = CreateHostWindow();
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
    Watchdog watchdog;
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

    // What was pressed at the target and the host's window, and what the
    // system still holds.
    std::vector<InputMessage> input;
    for (const RecordLine& l : ReadRecord(helpers.targetRecord)) {
        bool key = l.word == "keydown" || l.word == "keyup";
        bool button = l.word == "buttondown" || l.word == "buttonup";
        if (key) {
            char what[16];
            snprintf(what, sizeof what, "key %02lX", l.Number("vk", 16));
            input.push_back({l.ms, what, l.word == "keydown", true});
        } else if (button) {
            input.push_back({l.ms, "button " + l.text.substr(l.text.find(' ') + 1, l.text.find(" x=") - l.text.find(' ') - 1),
                             l.word == "buttondown", true});
        }
    }
    for (int vk = 0; vk < 256; ++vk) {
        char what[16];
        snprintf(what, sizeof what, "key %02X", vk);
        AddLatest(input, hostKeys[vk], what);
    }
    for (int b = 0; b < 5; ++b) AddLatest(input, hostButtons[b], std::string("button ") + kButtonNames[b]);
    std::stable_sort(input.begin(), input.end(), [](const InputMessage& a, const InputMessage& b) { return a.ms < b.ms; });
    PairResult pairs = PairUp(input);
    std::vector<int> held;
    for (int vk = 1; vk < 255; ++vk)
        if (GetAsyncKeyState(vk) & 0x8000) held.push_back(vk);
    helpers.Close();
    soak.api.Unload();

    for (const std::string& u : pairs.unpaired) printf("soak: never released: %s\n", u.c_str());
    for (int vk : held) printf("soak: still held in the key state: vk %02X\n", vk);
    bool handlesBack = after.handles <= before.handles;
    bool threadsBack = after.threads <= before.threads;
    bool memoryBounded = after.privateBytes <= before.privateBytes + kPrivateGrowthBound;
    bool gameOk = gameDone && gameEnd.Number("errors") == 0 && gameEnd.Number("stalled") == 0;
    bool exercised = pairs.paired > 0 && soak.events.load() > 0 && gameEnd.Number("calls") > 0;
    bool ok = soak.stalls.load() == 0 && soak.wrongResults.load() == 0 && pairs.unpaired.empty() && held.empty() &&
              handlesBack && threadsBack && memoryBounded && gameOk && exercised;
    printf("soak: %ld s, %lu cycles, calls %lu (wrong results %lu), events %lu in %lu s of preview, notices %lu, joystick changes %lu, "
           "fronts %lu, keys and buttons paired %lu (unpaired %u, held %u), stalls %lu, game calls %ld (errors %ld, longest %ld ms), "
           "handles %lu -> %lu, threads %lu -> %lu, private bytes %lu KiB -> %lu KiB halfway -> %lu KiB: %s\n",
           seconds, cycles, soak.calls.load(), soak.wrongResults.load(), soak.events.load(),
           static_cast<unsigned long>(watchdog.flowMs / 1000), soak.notices.load(),
           joyChanges.load(), fronts, pairs.paired, static_cast<unsigned>(pairs.unpaired.size()),
           static_cast<unsigned>(held.size()), soak.stalls.load(), gameEnd.Number("calls", 10, -1),
           gameEnd.Number("errors", 10, -1), gameEnd.Number("maxms", 10, -1), static_cast<unsigned long>(before.handles),
           static_cast<unsigned long>(after.handles), static_cast<unsigned long>(before.threads),
           static_cast<unsigned long>(after.threads), static_cast<unsigned long>(before.privateBytes >> 10),
           static_cast<unsigned long>(halfway >> 10), static_cast<unsigned long>(after.privateBytes >> 10), ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
