// Joystick query exports. Until the joystick input is in place they answer
// their closed-gate value.
#include "frame/Library.h"
#include "orvane/OrvaneRun.h"

extern "C" {

int32_t API_GetJoystickCount(void) { return -1; }
ORV_BOOL API_GetJoystickInf(int32_t, ORV_BOOL*, ORV_BOOL*, wchar_t*, wchar_t*) { return 0; }
ORV_BOOL API_UpdateJoystick(void) { return 0; }

}  // extern "C"
