#include "config/Activation.h"

#include "config/ProfileSounds.h"
#include "frame/OrvMain.h"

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
    if (!main.currentProfile) return false;
    ApplyProfileSettings(main);
    return main.runtime.Load(main.currentProfile);
}

bool RearmProfile(OrvMain& main) {
    if (main.paused) return true;
    if (main.currentProfile) ApplyProfileSettings(main);
    main.runtime.Rearm();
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

bool SwitchProfileLocked(OrvMain& main, Profile* profile) {
    if (profile == main.currentProfile) return true;
    DisarmEngine(main);
    main.currentProfile = profile;
    const bool activated = ActivateProfile(main);
    main.PublishActiveNames();
    return activated;
}

bool SwitchProfile(OrvMain& main, Profile* profile) {
    LockGuard guard(main.lock);
    if (profile && main.config.IndexOf(profile) < 0) return false;
    return SwitchProfileLocked(main, profile);
}

}  // namespace activation
