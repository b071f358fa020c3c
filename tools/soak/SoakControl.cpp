#include "SoakControl.h"

#include "SoakCallbacks.h"

namespace {
void Quiet(SoakState& s, bool on) {
    if (!on) s.reportsBack.store(GetTickCount());
    s.reportsQuiet.store(on);
}

// Reports on again. The switch survives End and Begin, so a call refused by
// a closed gate is repeated until one is taken.
void ReportsOn(SoakState& s, CallSlot& slot) {
    while (s.go.load() && !s.stop.load()) {
        if (Timed(s, slot, "API_ReportOrv", [&] { return s.api.API_ReportOrv(1); })) break;
        Sleep(20);
    }
    Quiet(s, false);
}

void OffAWhile(Dice& d) { Sleep(static_cast<DWORD>(d.Between(0, 500))); }
}  // namespace

void RunControlThread(SoakState& s) {
    Dice d(GetTickCount() ^ 0xC047u);
    CallSlot& slot = s.controlSlot;
    SoakExports& api = s.api;
    bool idle = false;
    while (s.Going(idle)) {
        // The switches that silence the reports come every few seconds, so
        // that the silence watchdog sees long stretches of expected flow.
        int op = d.Chance(3) ? d.Below(4) : d.Between(4, 23);
        switch (op) {
        case 0:
            Quiet(s, true);
            Timed(s, slot, "API_ReportOrv", [&] { return api.API_ReportOrv(0); });
            OffAWhile(d);
            ReportsOn(s, slot);
            break;
        case 1:
            Quiet(s, true);
            Timed(s, slot, "API_PauseOrv", [&] { return api.API_PauseOrv(); });
            OffAWhile(d);
            Timed(s, slot, "API_ResumeOrv", [&] { return api.API_ResumeOrv(); });
            ReportsOn(s, slot);
            break;
        case 2:
            Quiet(s, true);
            // Only the lowest byte counts: 0x100 is off, 0x201 on.
            Timed(s, slot, "API_ControlOrv", [&] { return api.API_ControlOrv(d.Chance(50) ? 0 : 0x100); });
            OffAWhile(d);
            Timed(s, slot, "API_ControlOrv", [&] { return api.API_ControlOrv(d.Chance(50) ? 1 : 0x201); });
            ReportsOn(s, slot);
            break;
        case 3:
            Quiet(s, true);
            Timed(s, slot, "API_ResetOrv", [&] { return api.API_ResetOrv(); });
            ReportsOn(s, slot);
            break;
        case 4: Timed(s, slot, "API_ReportOrv", [&] { return api.API_ReportOrv(1); }); break;
        case 5: Timed(s, slot, "API_ControlProfileSound", [&] { return api.API_ControlProfileSound(d.Below(2)); }); break;
        case 6: {
            // Always 0, whether or not the flag was stored.
            ORV_BOOL off = Timed(s, slot, "API_WatchProcess", [&] { return api.API_WatchProcess(0); });
            Sleep(static_cast<DWORD>(d.Between(0, 500)));
            ORV_BOOL on = Timed(s, slot, "API_WatchProcess", [&] { return api.API_WatchProcess(1); });
            if (off != 0 || on != 0) s.Wrong("API_WatchProcess", off * 10 + on);
            break;
        }
        case 7: Timed(s, slot, "API_SetMainHWND", [&] { api.API_SetMainHWND(s.hostWindow); return 0; }); break;
        case 8:
            Timed(s, slot, "SetCB", [&] { RegisterCallbacks(s); return 0; });
            Timed(s, slot, "SetCBOnLaunch", [&] { api.SetCBOnLaunch(nullptr); return 0; });
            Timed(s, slot, "SetCB", [&] { RegisterCallbacks(s); return 0; });
            break;
        case 9:
            if (d.Chance(3)) {
                int32_t got = Timed(s, slot, "OnDeviceChange", [&] { return api.OnDeviceChange(); });
                if (got != 1) s.Wrong("OnDeviceChange", got);
            }
            break;
        default: CallTrampolines(s, slot, d); break;
        }
        Sleep(static_cast<DWORD>(d.Between(5, 200)));
    }
}
