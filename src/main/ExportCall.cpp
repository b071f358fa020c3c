#include "main/ExportCall.h"

#include <windows.h>

#include <iterator>

#include "frame/Callbacks.h"
#include "log/EngineLog.h"
#include "orvane/OrvaneRun.h"

namespace {
// Win32 TLS rather than thread_local, as the callback marks: nothing is
// allocated per thread, so nothing is left to free when a thread ends.
class ThreadSlot {
public:
    ThreadSlot() : index_(TlsAlloc()) {}
    ~ThreadSlot() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;
    void* Get() const {
        if (index_ == TLS_OUT_OF_INDEXES) return nullptr;
        const DWORD error = GetLastError();  // TlsGetValue clears it; the host may be reading it
        void* v = TlsGetValue(index_);
        SetLastError(error);
        return v;
    }
    void Set(void* v) const {
        if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, v);
    }

private:
    DWORD index_;
};
const ThreadSlot g_current;  // the innermost ExportCall of the thread
const ThreadSlot g_last;     // the thread's last reason, as an integer

const wchar_t* const kTexts[] = {
    L"none",
    L"the engine is not started",
    L"the engine is already started",
    L"called from inside a callback",
    L"a required argument is null",
    L"no profile has this name",
    L"the profile has no page of this name",
    L"a profile of this name exists",
    L"no function has this trigger code and occurrence",
    L"index out of range",
    L"the controller did not open",
    L"the code names no input: it can never fire",
    L"not a code of the kind this call takes",
    L"the path names no drive",
    L"no process binding has this path",
    L"not a readable x86 executable",
    L"a start step failed (see the log's begin line)",
    L"no profile is current: nothing to arm",
    L"the current profile has no page: nothing to arm",
};
static_assert(std::size(kTexts) == ORV_REASON_PROFILE_HAS_NO_PAGE + 1, "one text per reason code");

void SetLast(int32_t reason) { g_last.Set(reinterpret_cast<void*>(static_cast<intptr_t>(reason))); }
}  // namespace

ExportCall::ExportCall(const char* exportName)
    : name_(exportName), outer_(static_cast<ExportCall*>(g_current.Get())) {
    g_current.Set(this);
}

ExportCall::~ExportCall() {
    g_current.Set(outer_);
    SetLast(reason_);
    if (reason_ != 0) EngineLog(L"refused %hs: %d %s", name_, static_cast<int>(reason_), ReasonText(reason_));
}

void Refuse(int32_t reason) {
    if (auto* call = static_cast<ExportCall*>(g_current.Get())) call->reason_ = reason;
    else SetLast(reason);
}

int32_t LastReason() { return static_cast<int32_t>(reinterpret_cast<intptr_t>(g_last.Get())); }

const wchar_t* ReasonText(int32_t reason) {
    if (reason < 0 || static_cast<size_t>(reason) >= std::size(kTexts)) return L"unknown reason";
    return kTexts[reason];
}

bool RefusedInCallback(uintptr_t kinds) {
    if (!InHostCallback(kinds)) return false;
    Refuse(ORV_REASON_IN_CALLBACK);
    return true;
}
