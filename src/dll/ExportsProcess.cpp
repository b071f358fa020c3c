// Process-binding exports: the started gate, then the operation.
#include <string>

#include "dll/ExportArgs.h"
#include "config/LaunchCode.h"
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "main/ProcessOps.h"
#include "orvane/OrvaneRun.h"

extern "C" {

ORV_BOOL API_ClearProcess(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && configops::ClearProcesses(*engine);
}

ORV_BOOL API_RemoveProcess(const wchar_t* path) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({path}) && configops::RemoveProcess(*engine, path);
}

int32_t API_AddProcess(const wchar_t* path, const wchar_t* displayName, const wchar_t* profileName) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine || !AllTexts({path, displayName, profileName})) return -1;
    return configops::AddProcess(*engine, path, displayName, profileName);
}

ORV_BOOL API_UpdateProcess(const wchar_t* path, const wchar_t* displayName, const wchar_t* profileName) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({path, displayName, profileName}) &&
           configops::UpdateProcess(*engine, path, displayName, profileName);
}

uint32_t API_GetLaunchCode(const wchar_t* path) {
    const ExportCall call(__func__);
    // A pure computation: safe inside callbacks.
    if (!LocklessStartedGate() || !AllTexts({path})) return 0;
    return LaunchCode(std::wstring(path));
}

}  // extern "C"
