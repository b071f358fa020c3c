// Process-binding exports. Until the configuration store is in place the
// editing ones answer their closed-gate value.
#include <string>

#include "config/LaunchCode.h"
#include "frame/Library.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_ClearProcess(void) { return 0; }
ORV_BOOL API_RemoveProcess(const wchar_t*) { return 0; }
int32_t API_AddProcess(const wchar_t*, const wchar_t*, const wchar_t*) { return -1; }
ORV_BOOL API_UpdateProcess(const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }

uint32_t API_GetLaunchCode(const wchar_t* path) {
    if (!StartedGate() || !path) return 0;
    return LaunchCode(std::wstring(path));
}

}  // extern "C"
