#pragma once
#include <windows.h>

#include <string>

class OrvMain;
class BaseLog;
struct JoySystem;

// Process-wide state of the library: the log (null when it could not be
// opened) and the engine (null only outside attach..detach).
BaseLog* LibraryLog();
OrvMain* LibraryEngine();

// Entry-point work. Attach returns false when a constructor threw; the
// library then fails to load and nothing is left behind. `joySystem`: where
// the engine's joystick input meets the hardware (the real one by default).
bool LibraryAttach();
bool LibraryAttach(const JoySystem& joySystem);
// `processEnding`: the process is terminating, its other threads are gone.
void LibraryDetach(bool processEnding);

// Export gates, tested before anything else and without a lock.
inline OrvMain* EngineGate() { return LibraryEngine(); }
OrvMain* StartedGate();

inline bool LowByte(int value) { return (value & 0xFF) != 0; }
// Copies a value and its terminating null into a host buffer.
void CopyOut(wchar_t* buffer, const std::wstring& value);
