// State query exports: what the engine is doing now, from the copies OrvMain
// keeps behind its names lock. They take no other lock and wait for no
// thread, so they stay open inside callbacks.
#include <cwchar>
#include <string>

#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

namespace {
// Cut to the buffer, always terminated; the caller checked the buffer.
void CopyCut(wchar_t* buffer, int32_t chars, const std::wstring& value) {
    const size_t n = value.size() < static_cast<size_t>(chars - 1) ? value.size() : static_cast<size_t>(chars - 1);
    wmemcpy(buffer, value.data(), n);
    buffer[n] = L'\0';
}

// `query` gives the value, or false with the reason it has none.
template <class Query>
ORV_BOOL NameResult(wchar_t* name, int32_t chars, Query query) {
    OrvMain* engine = LocklessStartedGate();
    if (!name || chars < 1) {
        if (engine) Refuse(name ? ORV_REASON_INDEX_OUT_OF_RANGE : ORV_REASON_NULL_ARGUMENT);
        return 0;
    }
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
    const ExportCall call(__func__);
    return NameResult(name, chars, [](OrvMain& e, std::wstring& v) {
        if (e.CurrentProfileName(v)) return true;
        Refuse(ORV_REASON_NO_CURRENT_PROFILE);
        return false;
    });
}

ORV_BOOL API_GetCurrentPage(int32_t joyId, wchar_t* name, int32_t chars) {
    const ExportCall call(__func__);
    return NameResult(name, chars, [joyId](OrvMain& e, std::wstring& v) {
        if (e.CurrentPageName(joyId, v)) return true;
        std::wstring profile;
        Refuse(joyId < -1 || joyId > 3             ? ORV_REASON_INDEX_OUT_OF_RANGE
               : !e.CurrentProfileName(profile) ? ORV_REASON_NO_CURRENT_PROFILE
                                                : ORV_REASON_PROFILE_HAS_NO_PAGE);
        return false;
    });
}

ORV_BOOL API_IsPreview(void) {
    const ExportCall call(__func__);
    OrvMain* engine = LocklessStartedGate();
    return engine && engine->preview;
}

}  // extern "C"
