#pragma once

class OrvMain;
struct Profile;

// How configuration changes reach the running engine. The full path disarms
// before a change and rebuilds from the current profile after it; the light
// path releases active functions, keeps the bindings and re-arms. While
// OrvMain is paused all of these leave the engine alone (the activations
// report success). Callers hold OrvMain's lock unless a routine says so.
namespace activation {

void DisarmEngine(OrvMain& main);
void SuspendEngine(OrvMain& main);
bool ActivateProfile(OrvMain& main);
bool RearmProfile(OrvMain& main);
void ApplyProfileSettings(OrvMain& main);
// Makes `profile` current and activates it; true at once when it already is.
bool SwitchProfileLocked(OrvMain& main, Profile* profile);
// The same, taking OrvMain's lock itself. A profile no longer in the store
// (removed while the caller was waiting for the lock) is refused.
bool SwitchProfile(OrvMain& main, Profile* profile);

}  // namespace activation
