// The profile check export: the findings are collected under OrvMain's lock
// and handed to the host's callback once it is released.
#include <string>
#include <vector>

#include "config/ProfileCheck.h"
#include "frame/Callbacks.h"
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

namespace {
bool Collect(OrvMain& main, const std::wstring& name, std::vector<CheckFinding>& findings) {
    LockGuard guard(main.lock);
    const Profile* profile = main.config.FindProfile(name);
    if (!profile) {
        Refuse(ORV_REASON_UNKNOWN_PROFILE);
        return false;
    }
    CheckContext context;
    context.controllerScaled = main.joyInput.AnyMappedScale();
    for (const auto& b : main.config.processBindings) context.launchCodes.push_back(b->launchCode);
    findings = CheckProfile(*profile, context);
    return true;
}
}  // namespace

extern "C" {

int32_t API_CheckProfile(const wchar_t* profile, ORV_CheckCallback cb) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine) return -1;
    if (!profile) {
        Refuse(ORV_REASON_NULL_ARGUMENT);
        return -1;
    }
    std::vector<CheckFinding> findings;
    if (!Collect(*engine, profile, findings)) return -1;
    for (const CheckFinding& f : findings) {
        if (!cb) break;
        // The host's own thread with no engine lock held, as for a status.
        HostCallScope scope(kHostCallStatus);
        cb(f.code, f.page.c_str(), f.function, f.text.c_str());
    }
    return static_cast<int32_t>(findings.size());
}

}  // extern "C"
