// Joystick query exports: the host counts, describes and rebuilds the
// enumerated devices.
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

extern "C" {

int32_t API_GetJoystickCount(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine ? engine->joyInput.GetDeviceCount() : -1;
}

ORV_BOOL API_GetJoystickInf(int32_t index, ORV_BOOL* attached, ORV_BOOL* isXInput, wchar_t* name, wchar_t* guid) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine) return 0;
    std::wstring productName, productGuid;
    uint8_t a = 0, x = 0;
    bool ok = engine->joyInput.GetDeviceInfo(index, productName, productGuid, &a, &x);
    if (attached) *attached = ok ? a : 0;
    if (isXInput) *isXInput = ok ? x : 0;
    if (!ok) {
        Refuse(ORV_REASON_INDEX_OUT_OF_RANGE);
        return 0;
    }
    CopyOut(name, productName);
    CopyOut(guid, productGuid);
    return 1;
}

ORV_BOOL API_UpdateJoystick(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && engine->RestartJoystick();
}

}  // extern "C"
