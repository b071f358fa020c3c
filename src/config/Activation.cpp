#include "config/Activation.h"

#include "config/ProfileSounds.h"
#include "frame/ExportCall.h"
#include "frame/OrvMain.h"
#include "log/EngineLog.h"

// Each routine reaches the mapping engine (`runtime`) once.

namespace activation {

void DisarmEngine(OrvMain& main) {
    if (main.paused) return;  // paused: already disarmed
    main.runtime.Disarm();
    main.keyMse.StopAll();
}

void SuspendEngine(OrvMain& main) {
    if (main.paused) return;
    main.runtime.ReleaseAll();
    main.keyMse.StopAll();
}

bool ActivateProfile(OrvMain& main) {
    if (main.paused) return true;
    Profile* p = main.currentProfile;
    if (!p) return false;
    ApplyProfileSettings(main);
    const bool armed = main.runtime.Load(p);
    if (armed)
        EngineLog(L"rearm full profile=\"%s\" start=\"%s\"", p->name.c_str(), p->startPage.c_str());
    else
        EngineLog(L"rearm full profile=\"%s\" armed=0 why=\"%s\"", p->name.c_str(),
                  ReasonText(ORV_REASON_PROFILE_HAS_NO_PAGE));
    return armed;
}

bool RearmProfile(OrvMain& main) {
    if (main.paused) return true;
    if (main.currentProfile) ApplyProfileSettings(main);
    main.runtime.Rearm();
    if (main.currentProfile && main.runtime.IsArmed())
        EngineLog(L"rearm light profile=\"%s\"", main.currentProfile->name.c_str());
    return true;
}

void ApplyProfileSettings(OrvMain& main) {
    Profile* p = main.currentProfile;
    if (!p) return;
    main.joyInput.SetInputParams(p->stickDeadZone, p->rightStickDeadZone, p->zDeadZone, p->axisSaturation,
                                 p->multiplier, p->rampStart, p->rampTime);
    std::wstring paths[sounds::kImageCount];
    bool changed = false;
    for (int i = 0; i < sounds::kImageCount; ++i) {
        paths[i] = *p->SoundPath(i);
        if (paths[i] != main.soundPaths[static_cast<size_t>(i)]) changed = true;
    }
    if (changed) sounds::LoadSounds(main, paths);
}

bool SwitchProfileLocked(OrvMain& main, Profile* profile, const wchar_t* cause, const wchar_t* binding,
                         const wchar_t* program) {
    if (profile == main.currentProfile) return true;
    DisarmEngine(main);
    main.currentProfile = profile;
    if (cause) LogProfileSwitch(profile, cause, binding, program);
    const bool activated = ActivateProfile(main);
    main.PublishActiveNames();
    return activated;
}

bool SwitchProfile(OrvMain& main, Profile* profile) {
    LockGuard guard(main.lock);
    if (profile && main.config.IndexOf(profile) < 0) return false;
    return SwitchProfileLocked(main, profile);
}

bool ArmedOrRefused(OrvMain& main, bool armed) {
    if (!armed)
        Refuse(main.currentProfile ? ORV_REASON_PROFILE_HAS_NO_PAGE : ORV_REASON_NO_CURRENT_PROFILE);
    return armed;
}

void LogProfileSwitch(const Profile* profile, const wchar_t* cause, const wchar_t* binding, const wchar_t* program) {
    if (!profile) {
        EngineLog(L"profile none cause=%s", cause);
        return;
    }
    const wchar_t* q = L"\"";
    EngineLog(L"profile name=\"%s\" cause=%s%s%s%s%s%s%s", profile->name.c_str(), cause,
              binding ? L" binding=\"" : L"", binding ? binding : L"", binding ? q : L"",
              program ? L" program=\"" : L"", program ? program : L"", program ? q : L"");
}

}  // namespace activation
