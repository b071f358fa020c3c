// Function exports. Until the configuration store is in place they answer
// their closed-gate value.
#include "frame/Library.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_ClearFunction(const wchar_t*, const wchar_t*) { return 0; }
ORV_BOOL API_RemoveFunction(const wchar_t*, const wchar_t*, int32_t, int32_t) { return 0; }
int32_t API_AddFunction(const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t, int32_t, int32_t) {
    return -1;
}
ORV_BOOL API_UpdateFunction(const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

}  // extern "C"
