// Engine control exports: a gate, then the OrvMain operation of the same role.
#include "frame/Library.h"
#include "frame/OrvMain.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_BeginOrv(void) {
    // From inside a status it raised itself, Begin would only recurse.
    if (InHostCallback(kHostCallStatus)) return 0;
    OrvMain* engine = EngineGate();
    return engine && engine->Begin();
}

ORV_BOOL API_EndOrv(void) {
    OrvMain* engine = EngineGate();
    return engine && engine->End();
}

ORV_BOOL API_UpdateOrv(void) {
    if (InHostCallback(kHostCallStatus)) return 0;
    OrvMain* engine = StartedGate();
    if (!engine) return 0;
    engine->End();
    return engine->Begin();
}

ORV_BOOL API_ControlOrv(int on) {
    OrvMain* engine = StartedGate();
    return engine && engine->Control(LowByte(on));
}

ORV_BOOL API_ReportOrv(int on) {
    OrvMain* engine = StartedGate();
    return engine && engine->Report(LowByte(on));
}

ORV_BOOL API_PauseOrv(void) {
    OrvMain* engine = StartedGate();
    return engine && engine->Pause();
}

ORV_BOOL API_ResumeOrv(void) {
    OrvMain* engine = StartedGate();
    return engine && engine->Resume();
}

ORV_BOOL API_ResetOrv(void) {
    OrvMain* engine = StartedGate();
    return engine && engine->Reset();
}

ORV_BOOL API_ClearAllData(void) {
    OrvMain* engine = StartedGate();
    return engine && engine->ClearAllData();
}

ORV_BOOL API_ControlProfileSound(int on) {
    OrvMain* engine = StartedGate();
    return engine && engine->SetProfileSound(LowByte(on));
}

// The flag setters take no lock: safe inside callbacks.
ORV_BOOL API_WatchProcess(int on) {
    if (OrvMain* engine = LocklessStartedGate()) engine->SetWatchProcess(LowByte(on));
    return 0;
}

void API_SetMainHWND(ORV_HWND window) {
    if (OrvMain* engine = LocklessEngineGate()) engine->SetMainWindow(static_cast<HWND>(window));
}

}  // extern "C"
