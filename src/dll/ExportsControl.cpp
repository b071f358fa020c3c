// Engine control exports: a gate, then the OrvMain operation of the same role.
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

namespace {
// A failed Begin that named no reason of its own failed at a start step.
bool BeginOrRefuse(OrvMain& engine, const ExportCall& call) {
    if (engine.Begin()) return true;
    if (!call.Refused()) Refuse(ORV_REASON_START_FAILED);
    return false;
}
}  // namespace

extern "C" {

ORV_BOOL API_BeginOrv(void) {
    const ExportCall call(__func__);
    // From inside a status it raised itself, Begin would only recurse.
    if (RefusedInCallback(kHostCallStatus)) return 0;
    OrvMain* engine = EngineGate();
    return engine && BeginOrRefuse(*engine, call);
}

ORV_BOOL API_EndOrv(void) {
    const ExportCall call(__func__);
    OrvMain* engine = EngineGate();
    return engine && engine->End();
}

ORV_BOOL API_UpdateOrv(void) {
    const ExportCall call(__func__);
    if (RefusedInCallback(kHostCallStatus)) return 0;
    OrvMain* engine = StartedGate();
    if (!engine) return 0;
    engine->End();
    return BeginOrRefuse(*engine, call);
}

ORV_BOOL API_ControlOrv(int on) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->Control(LowByte(on));
}

ORV_BOOL API_ReportOrv(int on) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->Report(LowByte(on));
}

ORV_BOOL API_PauseOrv(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->Pause();
}

ORV_BOOL API_ResumeOrv(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->Resume();
}

ORV_BOOL API_ResetOrv(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->Reset();
}

ORV_BOOL API_ClearAllData(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->ClearAllData();
}

ORV_BOOL API_ControlProfileSound(int on) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->SetProfileSound(LowByte(on));
}

// The flag setters take no lock: safe inside callbacks.
ORV_BOOL API_WatchProcess(int on) {
    const ExportCall call(__func__);
    if (OrvMain* engine = LocklessStartedGate()) engine->SetWatchProcess(LowByte(on));
    return 0;
}

void API_SetMainHWND(ORV_HWND window) {
    const ExportCall call(__func__);
    if (OrvMain* engine = LocklessEngineGate()) engine->SetMainWindow(static_cast<HWND>(window));
}

ORV_BOOL API_SetPollPeriod(int32_t ms) {
    const ExportCall call(__func__);
    OrvMain* engine = EngineGate();
    if (!engine) return 0;
    if (!engine->SetPollPeriod(ms)) {
        Refuse(ORV_REASON_INDEX_OUT_OF_RANGE);
        return 0;
    }
    return 1;
}

}  // extern "C"
