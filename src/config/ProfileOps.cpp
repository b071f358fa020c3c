#include "config/ProfileOps.h"

#include "config/Activation.h"
#include "config/PageLookup.h"
#include "frame/ExportCall.h"
#include "frame/OrvMain.h"

using namespace activation;

namespace configops {

namespace {
bool PageBelongsTo(const Page* page, const Profile* profile) { return page && page->profile == profile; }
}  // namespace

bool InitialProfile(OrvMain& main, const std::wstring& name) {
    LockGuard guard(main.lock);
    if (main.config.FindProfile(name)) main.defaultProfileName = name;
    else main.defaultProfileName.clear();
    main.LookAgainAtFront();
    return true;
}

bool SetProfile(OrvMain& main, const std::wstring& name) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, name);
    if (!profile) return false;
    return ArmedOrRefused(main, SwitchProfileLocked(main, profile, L"host"));
}

bool ClearProfile(OrvMain& main) {
    LockGuard guard(main.lock);
    DisarmEngine(main);
    main.config.ClearProfiles();
    if (main.currentProfile) LogProfileSwitch(nullptr, L"cleared");
    main.currentProfile = nullptr;
    main.currentPage = nullptr;
    main.PublishActiveNames();
    return true;
}

bool RemoveProfile(OrvMain& main, const std::wstring& name) {
    LockGuard guard(main.lock);
    DisarmEngine(main);
    Profile* target = main.config.FindProfile(name);
    const bool wasCurrent = target && target == main.currentProfile;
    if (PageBelongsTo(main.currentPage, target)) main.currentPage = nullptr;
    const bool removed = main.config.RemoveProfileRecord(name);
    if (!removed) Refuse(ORV_REASON_UNKNOWN_PROFILE);
    if (main.currentProfile && (main.config.profiles.empty() || wasCurrent)) LogProfileSwitch(nullptr, L"removed");
    if (main.config.profiles.empty() || wasCurrent) main.currentProfile = nullptr;
    ActivateProfile(main);
    main.PublishActiveNames();
    return removed;
}

int32_t AddProfile(OrvMain& main, const std::wstring& name, const ProfileSettings& settings) {
    LockGuard guard(main.lock);
    if (main.config.FindProfile(name)) {
        Refuse(ORV_REASON_NAME_TAKEN);
        return 0;
    }
    DisarmEngine(main);
    main.config.AddProfileRecord(name, settings);
    ActivateProfile(main);
    return static_cast<int32_t>(main.config.profiles.size()) - 1;
}

bool UpdateProfile(OrvMain& main, const std::wstring& name, const std::wstring& newName,
                   const ProfileSettings& settings) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, name);
    if (!profile) return false;
    SuspendEngine(main);
    profile->name = newName;
    profile->SetSettings(settings);
    RearmProfile(main);
    main.PublishActiveNames();
    return true;
}

bool ClearPage(OrvMain& main, const std::wstring& profileName) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return false;
    DisarmEngine(main);
    if (PageBelongsTo(main.currentPage, profile)) main.currentPage = nullptr;
    main.config.ClearPages(*profile);
    ActivateProfile(main);
    main.PublishActiveNames();
    return true;
}

bool RemovePage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return false;
    DisarmEngine(main);
    Page* target = main.config.FindPage(profileName, pageName);
    if (target && target == main.currentPage) main.currentPage = nullptr;
    const bool removed = main.config.RemovePageRecord(*profile, pageName);
    if (!removed) Refuse(ORV_REASON_UNKNOWN_PAGE);
    ActivateProfile(main);
    main.PublishActiveNames();
    return removed;
}

int32_t AddPage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                const PageWords& words) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return -1;
    DisarmEngine(main);
    main.config.AddPageRecord(*profile, pageName, words);
    ActivateProfile(main);
    return static_cast<int32_t>(profile->pages.size()) - 1;
}

bool UpdatePage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                const std::wstring& newName, const PageWords& words) {
    LockGuard guard(main.lock);
    Page* page = FindPageOrRefuse(main, profileName, pageName);
    if (!page) return false;
    SuspendEngine(main);
    page->name = newName;
    page->SetWords(words);
    RearmProfile(main);
    main.PublishActiveNames();
    return true;
}

}  // namespace configops
