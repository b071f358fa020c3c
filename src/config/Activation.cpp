#include "config/Activation.h"

#include "config/ProfileSounds.h"
#include "frame/OrvMain.h"

// The mapping engine (`runtime`) is reached from the places marked "Call
// point" below, each once.

namespace activation {

void DisarmEngine(OrvMain& main) {
    if (main.paused) return;  // paused: already disarmed
    // Call point: main.runtime.Disarm() - release and unbind every function.
    main.keyMse.StopAll();
}

void SuspendEngine(OrvMain& main) {
    if (main.paused) return;
    // Call point: main.runtime.ReleaseAll() - release active functions, keep bindings.
    main.keyMse.StopAll();
}

bool ActivateProfile(OrvMain& main) {
    if (main.paused) return true;
    if (!main.currentProfile) return false;
    ApplyProfileSettings(main);
    // Call point: return main.runtime.Load(main.currentProfile);
    // Until the engine exists nothing can fail after the settings are applied.
    return true;
}

bool RearmProfile(OrvMain& main) {
    if (main.paused) return true;
    if (main.currentProfile) ApplyProfileSettings(main);
    // Call point: main.runtime.Rearm() - whether or not a profile is current.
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
    return ActivateProfile(main);
}

bool SwitchProfile(OrvMain& main, Profile* profile) {
    LockGuard guard(main.lock);
    if (profile && main.config.IndexOf(profile) < 0) return false;
    return SwitchProfileLocked(main, profile);
}

}  // namespace activation
