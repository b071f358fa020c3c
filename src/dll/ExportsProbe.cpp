// Executable probe export: needs no engine object, so it works before
// API_BeginOrv.
#include "main/ExportCall.h"
#include "orvane/OrvaneRun.h"
#include "watch/ExeProbe.h"

extern "C" {

ORV_BOOL API_JudgeX64Exe(const wchar_t* path, ORV_BOOL* isX64) {
    const ExportCall call(__func__);
    if (!path || !isX64) {
        Refuse(ORV_REASON_NULL_ARGUMENT);
        return 0;
    }
    bool x64 = false;
    if (!JudgeX64Exe(path, &x64)) {
        Refuse(ORV_REASON_NOT_EXECUTABLE);
        return 0;
    }
    *isX64 = x64 ? 1 : 0;
    return 1;
}

}  // extern "C"
