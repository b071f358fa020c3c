#include "log/LibraryLog.h"

namespace {
// Constant-initialised: readable before any constructor and after detach.
BaseLog* g_libraryLog = nullptr;
}  // namespace

BaseLog* LibraryLog() { return g_libraryLog; }
void SetLibraryLog(BaseLog* log) { g_libraryLog = log; }
