// Function exports: the started gate, then the operation.
#include "dll/ExportArgs.h"
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/FunctionOps.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

namespace {
FunctionWords MakeWords(int32_t code, int32_t action, int32_t links, int32_t p1, int32_t p2, int32_t p3,
                        int32_t position, int32_t launchCode, int32_t timing) {
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    return FunctionWords{u(code), u(action), u(links), {u(p1), u(p2), u(p3)}, u(position), u(launchCode), u(timing)};
}
}  // namespace

extern "C" {

ORV_BOOL API_ClearFunction(const wchar_t* profileName, const wchar_t* pageName) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({profileName, pageName}) && configops::ClearFunction(*engine, profileName, pageName);
}

ORV_BOOL API_RemoveFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code, int32_t occurrence) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({profileName, pageName}) &&
           configops::RemoveFunction(*engine, profileName, pageName, static_cast<uint32_t>(code), occurrence);
}

int32_t API_AddFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code, int32_t action,
                        int32_t links, int32_t p1, int32_t p2, int32_t p3, int32_t position, int32_t launchCode,
                        int32_t timing) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine || !AllTexts({profileName, pageName})) return -1;
    return configops::AddFunction(*engine, profileName, pageName,
                                  MakeWords(code, action, links, p1, p2, p3, position, launchCode, timing));
}

ORV_BOOL API_UpdateFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code, int32_t occurrence,
                            int32_t action, int32_t links, int32_t p1, int32_t p2, int32_t p3, int32_t position,
                            int32_t launchCode, int32_t timing) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({profileName, pageName}) &&
           configops::UpdateFunction(*engine, profileName, pageName, occurrence,
                                     MakeWords(code, action, links, p1, p2, p3, position, launchCode, timing));
}

}  // extern "C"
