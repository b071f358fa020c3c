// Joystick-assignment exports: the started gate, then the operation.
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/AssignOps.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_SetAssignJoyLimit(int32_t index, int32_t joyId, int32_t deadZone, int32_t saturation, int32_t scale,
                               int32_t rotation0, int32_t rotation1) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine ? configops::SetAssignJoyLimit(*engine, index, joyId, deadZone, saturation, scale, rotation0,
                                                 rotation1)
                  : 0;
}

ORV_BOOL API_UpdateAssignJoyFunc(int32_t index, int32_t logicalCode, int32_t sourceCode) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine ? configops::UpdateAssignJoyFunc(*engine, index, static_cast<uint32_t>(logicalCode),
                                                   static_cast<uint32_t>(sourceCode))
                  : 0;
}

ORV_BOOL API_ClearAssignJoyFunc(int32_t index) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine ? configops::ClearAssignJoyFunc(*engine, index) : 0;
}

ORV_BOOL API_UpdateAssignJoyPair(int32_t index, int32_t pairCode, int32_t xCode, int32_t yCode) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine ? configops::UpdateAssignJoyPair(*engine, index, static_cast<uint32_t>(pairCode),
                                                   static_cast<uint32_t>(xCode), static_cast<uint32_t>(yCode))
                  : 0;
}

ORV_BOOL API_ClearAssignJoyPair(int32_t index) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine ? configops::ClearAssignJoyPair(*engine, index) : 0;
}

}  // extern "C"
