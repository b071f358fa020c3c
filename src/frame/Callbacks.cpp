#include "frame/Callbacks.h"

#include <windows.h>

namespace {
// Win32 TLS rather than thread_local: reading it allocates nothing, on any
// thread, however late in the thread's life.
class CallbackMarks {
public:
    CallbackMarks() : index_(TlsAlloc()) {}
    ~CallbackMarks() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }
    uintptr_t Get() const {
        if (index_ == TLS_OUT_OF_INDEXES) return 0;
        const DWORD error = GetLastError();  // TlsGetValue clears it; the host may be reading it
        const uintptr_t v = reinterpret_cast<uintptr_t>(TlsGetValue(index_));
        SetLastError(error);
        return v;
    }
    void Set(uintptr_t v) const {
        if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, reinterpret_cast<void*>(v));
    }

private:
    DWORD index_;
};
const CallbackMarks g_marks;
}  // namespace

CallbackRegistry& Callbacks() {
    static CallbackRegistry registry;
    return registry;
}

HostCallScope::HostCallScope(HostCallKind kind) : saved_(g_marks.Get()) { g_marks.Set(saved_ | kind); }
HostCallScope::~HostCallScope() { g_marks.Set(saved_); }

bool InHostCallback(uintptr_t kinds) { return (g_marks.Get() & kinds) != 0; }

void ReportStatus(const wchar_t* text) {
    if (OrvOnStatus fn = Callbacks().status.load(std::memory_order_relaxed)) {
        HostCallScope scope(kHostCallStatus);
        fn(text);
    }
}
