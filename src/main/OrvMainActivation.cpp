#include "config/ProfileSwitchLog.h"
#include "main/ExportCall.h"
#include "log/EngineLog.h"
#include "main/OrvMain.h"

// How configuration changes reach the mapping engine; each routine reaches
// it (`runtime`) once. While paused all of these leave the engine alone.

void OrvMain::DisarmEngine() {
    if (paused) return;  // paused: already disarmed
    runtime.Disarm();
    keyMse.StopAll();
}

void OrvMain::SuspendEngine() {
    if (paused) return;
    runtime.ReleaseAll();
    keyMse.StopAll();
}

bool OrvMain::ActivateProfile() {
    if (paused) return true;
    Profile* p = currentProfile;
    if (!p) return false;
    ApplyProfileSettings();
    const bool armed = runtime.Load(p);
    if (armed)
        EngineLog(L"rearm full profile=\"%s\" start=\"%s\"", p->name.c_str(), p->startPage.c_str());
    else
        EngineLog(L"rearm full profile=\"%s\" armed=0 why=\"%s\"", p->name.c_str(),
                  ReasonText(ORV_REASON_PROFILE_HAS_NO_PAGE));
    return armed;
}

bool OrvMain::RearmProfile() {
    if (paused) return true;
    if (currentProfile) ApplyProfileSettings();
    runtime.Rearm();
    if (currentProfile && runtime.IsArmed())
        EngineLog(L"rearm light profile=\"%s\"", currentProfile->name.c_str());
    return true;
}

void OrvMain::ApplyProfileSettings() {
    Profile* p = currentProfile;
    if (!p) return;
    joyInput.SetInputParams(p->stickDeadZone, p->rightStickDeadZone, p->zDeadZone, p->axisSaturation,
                            p->multiplier, p->rampStart, p->rampTime);
    std::wstring paths[kSoundImages];
    bool changed = false;
    for (int i = 0; i < kSoundImages; ++i) {
        paths[i] = *p->SoundPath(i);
        if (paths[i] != soundPaths[static_cast<size_t>(i)]) changed = true;
    }
    if (changed) LoadSounds(paths);
}

bool OrvMain::SwitchProfileLocked(Profile* profile, const wchar_t* cause, const wchar_t* binding,
                                  const wchar_t* program) {
    if (profile == currentProfile) return true;
    DisarmEngine();
    currentProfile = profile;
    if (cause) LogProfileSwitch(profile, cause, binding, program);
    const bool activated = ActivateProfile();
    PublishActiveNames();
    return activated;
}

bool OrvMain::SwitchProfile(Profile* profile) {
    LockGuard guard(lock);
    if (profile && config.IndexOf(profile) < 0) return false;
    return SwitchProfileLocked(profile);
}

bool OrvMain::ArmedOrRefused(bool armed) {
    if (!armed) Refuse(currentProfile ? ORV_REASON_PROFILE_HAS_NO_PAGE : ORV_REASON_NO_CURRENT_PROFILE);
    return armed;
}
