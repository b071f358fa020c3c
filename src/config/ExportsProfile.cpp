// Profile and page exports. Until the configuration store is in place they
// answer their closed-gate value.
#include "frame/Library.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_InitialProfile(const wchar_t*) { return 0; }
ORV_BOOL API_SetProfile(const wchar_t*) { return 0; }
ORV_BOOL API_ClearProfile(void) { return 0; }
ORV_BOOL API_RemoveProfile(const wchar_t*) { return 0; }
int32_t API_AddProfile(const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) {
    return -1;
}
ORV_BOOL API_UpdateProfile(const wchar_t*, const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t,
                           int32_t, int32_t, int32_t, const wchar_t*, const wchar_t*, const wchar_t*,
                           const wchar_t*) {
    return 0;
}
ORV_BOOL API_ClearPage(const wchar_t*) { return 0; }
ORV_BOOL API_RemovePage(const wchar_t*, const wchar_t*) { return 0; }
int32_t API_AddPage(const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t) {
    return -1;
}
ORV_BOOL API_UpdatePage(const wchar_t*, const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t,
                        int32_t, int32_t, int32_t) {
    return 0;
}

}  // extern "C"
