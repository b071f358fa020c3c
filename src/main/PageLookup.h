#pragma once
#include <string>

#include "main/ExportCall.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"

// Lookups of the configuration operations that refuse the export call in
// progress when the name is unknown. The caller holds OrvMain's lock.
namespace configops {

inline Profile* FindProfileOrRefuse(OrvMain& main, const std::wstring& name) {
    Profile* profile = main.config.FindProfile(name);
    if (!profile) Refuse(ORV_REASON_UNKNOWN_PROFILE);
    return profile;
}

// An unknown profile is told apart from a known profile without the page.
inline Page* FindPageOrRefuse(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName) {
    Page* page = main.config.FindPage(profileName, pageName);
    if (!page) Refuse(main.config.FindProfile(profileName) ? ORV_REASON_UNKNOWN_PAGE : ORV_REASON_UNKNOWN_PROFILE);
    return page;
}

}  // namespace configops
