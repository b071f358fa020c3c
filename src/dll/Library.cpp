#include "dll/Library.h"

#include <cwchar>

#include "frame/BaseThread.h"
#include "main/ExportCall.h"
#include "frame/ZeroFilled.h"
#include "log/BaseLog.h"
#include "log/Folders.h"
#include "log/LibraryLog.h"
#include "main/OrvMain.h"

namespace {
ZeroFilledPtr<BaseLog> g_log;
ZeroFilledPtr<OrvMain> g_engine;
}  // namespace

OrvMain* LibraryEngine() { return g_engine.get(); }

OrvMain* LocklessStartedGate() {
    OrvMain* engine = g_engine.get();
    if (engine && engine->IsStarted()) return engine;
    Refuse(ORV_REASON_NOT_STARTED);
    return nullptr;
}

OrvMain* EngineGate() { return RefusedInCallback(kHostCallEngine) ? nullptr : g_engine.get(); }
OrvMain* StartedGate() { return RefusedInCallback(kHostCallEngine) ? nullptr : LocklessStartedGate(); }

bool NonNull(std::initializer_list<const void*> arguments) {
    for (const void* a : arguments)
        if (!a) {
            Refuse(ORV_REASON_NULL_ARGUMENT);
            return false;
        }
    return true;
}

void CopyOut(wchar_t* buffer, const std::wstring& value) {
    if (buffer) wmemcpy(buffer, value.c_str(), value.size() + 1);
}

bool LibraryAttach() { return LibraryAttach(JoySystem::Default()); }

bool LibraryAttach(const JoySystem& joySystem) {
    try {
        if (!g_log) g_log = MakeZeroFilled<BaseLog>();
        if (g_log && !g_log->Open(GetLogPath())) g_log.reset();
        SetLibraryLog(g_log.get());
        if (!g_engine) g_engine = MakeZeroFilled<OrvMain>(joySystem);
        return true;
    } catch (...) {
        // Still under the loader lock: the log thread cannot be waited for.
        BaseThread::SetLoaderDetach(true);
        g_engine.reset();
        SetLibraryLog(nullptr);
        g_log.reset();
        BaseThread::SetLoaderDetach(false);
        return false;
    }
}

void LibraryDetach(bool processEnding) {
    if (processEnding) {
        // The system has already ended every other thread, possibly inside
        // one of our locks: tearing down could block for good. The process's
        // memory goes away with it.
        (void)g_engine.release();
        (void)g_log.release();
        return;
    }
    // FreeLibrary: we run under the loader lock, where no worker can end its
    // thread; stops park the workers instead of waiting for them.
    BaseThread::SetLoaderDetach(true);
    if (g_engine) {
        if (g_engine->IsStarted()) g_engine->End();
        g_engine.reset();
    }
    if (g_log) {
        g_log->Close();
        SetLibraryLog(nullptr);
        g_log.reset();
    }
    BaseThread::SetLoaderDetach(false);
}
