// Joystick-assignment exports. Until the joystick input is in place they
// answer their closed-gate value.
#include "frame/Library.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_SetAssignJoyLimit(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
ORV_BOOL API_UpdateAssignJoyFunc(int32_t, int32_t, int32_t) { return 0; }
ORV_BOOL API_ClearAssignJoyFunc(int32_t) { return 0; }
ORV_BOOL API_UpdateAssignJoyPair(int32_t, int32_t, int32_t, int32_t) { return 0; }
ORV_BOOL API_ClearAssignJoyPair(int32_t) { return 0; }

}  // extern "C"
