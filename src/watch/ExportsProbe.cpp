// Executable probe export. Until the probe is in place it answers its
// failure value.
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_JudgeX64Exe(const wchar_t*, ORV_BOOL* isX64) {
    if (isX64) *isX64 = 0;
    return 0;
}

}  // extern "C"
