#include "main/ProfileOps.h"

#include "config/ProfileSwitchLog.h"
#include "main/ExportCall.h"
#include "main/OrvMain.h"
#include "main/PageLookup.h"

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
    return main.ArmedOrRefused(main.SwitchProfileLocked(profile, L"host"));
}

bool ClearProfile(OrvMain& main) {
    LockGuard guard(main.lock);
    main.DisarmEngine();
    main.config.ClearProfiles();
    if (main.currentProfile) LogProfileSwitch(nullptr, L"cleared");
    main.currentProfile = nullptr;
    main.currentPage = nullptr;
    main.PublishActiveNames();
    return true;
}

bool RemoveProfile(OrvMain& main, const std::wstring& name) {
    LockGuard guard(main.lock);
    const bool removed = main.EditDisarmed([&] {
        Profile* target = main.config.FindProfile(name);
        const bool wasCurrent = target && target == main.currentProfile;
        if (PageBelongsTo(main.currentPage, target)) main.currentPage = nullptr;
        const bool gone = main.config.RemoveProfileRecord(name);
        if (!gone) Refuse(ORV_REASON_UNKNOWN_PROFILE);
        const bool noneLeft = main.config.profiles.empty() || wasCurrent;
        if (main.currentProfile && noneLeft) LogProfileSwitch(nullptr, L"removed");
        if (noneLeft) main.currentProfile = nullptr;
        return gone;
    });
    main.PublishActiveNames();
    return removed;
}

int32_t AddProfile(OrvMain& main, const std::wstring& name, const ProfileSettings& settings) {
    LockGuard guard(main.lock);
    if (main.config.FindProfile(name)) {
        Refuse(ORV_REASON_NAME_TAKEN);
        return 0;
    }
    return main.EditDisarmed([&] {
        main.config.AddProfileRecord(name, settings);
        return static_cast<int32_t>(main.config.profiles.size()) - 1;
    });
}

bool UpdateProfile(OrvMain& main, const std::wstring& name, const std::wstring& newName,
                   const ProfileSettings& settings) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, name);
    if (!profile) return false;
    main.EditSuspended([&] {
        profile->name = newName;
        profile->SetSettings(settings);
    });
    main.PublishActiveNames();
    return true;
}

bool ClearPage(OrvMain& main, const std::wstring& profileName) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return false;
    main.EditDisarmed([&] {
        if (PageBelongsTo(main.currentPage, profile)) main.currentPage = nullptr;
        main.config.ClearPages(*profile);
    });
    main.PublishActiveNames();
    return true;
}

bool RemovePage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return false;
    const bool removed = main.EditDisarmed([&] {
        Page* target = main.config.FindPage(profileName, pageName);
        if (target && target == main.currentPage) main.currentPage = nullptr;
        const bool gone = main.config.RemovePageRecord(*profile, pageName);
        if (!gone) Refuse(ORV_REASON_UNKNOWN_PAGE);
        return gone;
    });
    main.PublishActiveNames();
    return removed;
}

int32_t AddPage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                const PageWords& words) {
    LockGuard guard(main.lock);
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return -1;
    return main.EditDisarmed([&] {
        main.config.AddPageRecord(*profile, pageName, words);
        return static_cast<int32_t>(profile->pages.size()) - 1;
    });
}

bool UpdatePage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                const std::wstring& newName, const PageWords& words) {
    LockGuard guard(main.lock);
    Page* page = FindPageOrRefuse(main, profileName, pageName);
    if (!page) return false;
    main.EditSuspended([&] {
        page->name = newName;
        page->SetWords(words);
    });
    main.PublishActiveNames();
    return true;
}

}  // namespace configops
