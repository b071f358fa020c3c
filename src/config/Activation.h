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
// With a cause, the switch is logged (see LogProfileSwitch).
bool SwitchProfileLocked(OrvMain& main, Profile* profile, const wchar_t* cause = nullptr,
                         const wchar_t* binding = nullptr, const wchar_t* program = nullptr);
// The same, taking OrvMain's lock itself. A profile no longer in the store
// (removed while the caller was waiting for the lock) is refused.
bool SwitchProfile(OrvMain& main, Profile* profile);

// For the exports whose result is an activation's: false when the mapping
// was left unarmed, which then becomes the call's refusal reason.
bool ArmedOrRefused(OrvMain& main, bool armed);
// The log line of a profile switch: cause "host", "binding" or "default";
// `binding` and `program` are written when not null.
void LogProfileSwitch(const Profile* profile, const wchar_t* cause, const wchar_t* binding = nullptr,
                      const wchar_t* program = nullptr);

}  // namespace activation
