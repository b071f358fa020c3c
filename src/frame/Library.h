#pragma once
#include <windows.h>

#include <string>

#include "frame/Callbacks.h"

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

// Export gates, tested before anything else and without a lock. Inside a
// host callback raised on an engine thread or under an engine lock they are
// closed: the export would take a lock the thread may hold, or wait for the
// thread it runs on.
OrvMain* EngineGate();
OrvMain* StartedGate();
// For the exports that take no engine lock and wait for no thread: open
// inside callbacks too.
inline OrvMain* LocklessEngineGate() { return LibraryEngine(); }
OrvMain* LocklessStartedGate();

inline bool LowByte(int value) { return (value & 0xFF) != 0; }
// Copies a value and its terminating null into a host buffer.
void CopyOut(wchar_t* buffer, const std::wstring& value);
