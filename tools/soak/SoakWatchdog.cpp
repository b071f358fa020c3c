#include "SoakWatchdog.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr DWORD kGiveUpMs = 60000;

// With ORVANE_SOAK_BACKTRACE set, a stall prints every thread's stack.
void Backtrace() {
    if (!GetEnvironmentVariableW(L"ORVANE_SOAK_BACKTRACE", nullptr, 0)) return;
    const std::wstring script = TempRecordPath(L"soak_bt");
    FILE* f = _wfopen(script.c_str(), L"w");
    if (!f) return;
    fprintf(f, "attach 0x%lx\nbt all\ndetach\nquit\n", GetCurrentProcessId());
    fclose(f);
    ChildProcess debugger;
    if (debugger.Start(L"winedbg --file \"" + script + L"\"")) debugger.Wait(60000);
    DeleteFileW(script.c_str());
}
}  // namespace

void Watchdog::Log(const char* text) const {
    printf("soak: %lu ms %s\n", static_cast<unsigned long>(GetTickCount() - epoch), text);
    fflush(stdout);
}

void Watchdog::Run() {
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
                Backtrace();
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
