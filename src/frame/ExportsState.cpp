// State query exports: what the engine is doing now, from the copies OrvMain
// keeps behind its names lock. They take no other lock and wait for no
// thread, so they stay open inside callbacks.
#include <cwchar>
#include <string>

#include "frame/Library.h"
#include "frame/OrvMain.h"
#include "orvane/OrvaneRun.h"

namespace {
// Cut to the buffer, always terminated; the caller checked the buffer.
void CopyCut(wchar_t* buffer, int32_t chars, const std::wstring& value) {
    const size_t n = value.size() < static_cast<size_t>(chars - 1) ? value.size() : static_cast<size_t>(chars - 1);
    wmemcpy(buffer, value.data(), n);
    buffer[n] = L'\0';
}

template <class Query>
ORV_BOOL NameResult(wchar_t* name, int32_t chars, Query query) {
    if (!name || chars < 1) return 0;
    OrvMain* engine = LocklessStartedGate();
    std::wstring value;
    if (!engine || !query(*engine, value)) {
        name[0] = L'\0';
        return 0;
    }
    CopyCut(name, chars, value);
    return 1;
}
}  // namespace

extern "C" {

ORV_BOOL API_GetCurrentProfile(wchar_t* name, int32_t chars) {
    return NameResult(name, chars, [](OrvMain& e, std::wstring& v) { return e.CurrentProfileName(v); });
}

ORV_BOOL API_GetCurrentPage(int32_t joyId, wchar_t* name, int32_t chars) {
    return NameResult(name, chars, [joyId](OrvMain& e, std::wstring& v) { return e.CurrentPageName(joyId, v); });
}

ORV_BOOL API_IsPreview(void) {
    OrvMain* engine = LocklessStartedGate();
    return engine && engine->preview;
}

}  // extern "C"
