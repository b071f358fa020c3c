// Folder and log exports; they need no engine object.
#include <cstdarg>

#include "dll/Library.h"
#include "log/BaseLog.h"
#include "log/Folders.h"
#include "main/ExportCall.h"
#include "orvane/OrvaneRun.h"

extern "C" {

void API_GetDataFolder(wchar_t* folder) {
    const ExportCall call(__func__);
    if (NonNull({folder})) CopyOut(folder, GetDataFolder());
}

void API_GetUserFolder(wchar_t* folder) {
    const ExportCall call(__func__);
    if (NonNull({folder})) CopyOut(folder, GetUserFolder());
}

void API_Log(const wchar_t* format, ...) {
    const ExportCall call(__func__);
    BaseLog* log = LibraryLog();
    if (!log || !NonNull({format})) return;
    va_list args;
    va_start(args, format);
    log->WriteV(format, args);
    va_end(args);
}

}  // extern "C"
