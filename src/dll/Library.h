#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

#include "frame/Callbacks.h"
#include "log/LibraryLog.h"
#include "main/ExportCall.h"

class OrvMain;
struct JoySystem;

// Process-wide state of the library: the log (log/LibraryLog.h, null when
// it could not be opened) and the engine (null only outside attach..detach).
OrvMain* LibraryEngine();

// Entry-point work. Attach returns false when a constructor threw; the
// library then fails to load and nothing is left behind. `joySystem`: where
// the engine's joystick input meets the hardware (the real one by default).
bool LibraryAttach();
bool LibraryAttach(const JoySystem& joySystem);
// `processEnding`: the process is terminating, its other threads are gone.
void LibraryDetach(bool processEnding);

// Export gates, tested before anything else and without a lock; a closed
// gate records its reason for the export call in progress (ExportCall). Inside a
// host callback raised on an engine thread or under an engine lock they are
// closed: the export would take a lock the thread may hold, or wait for the
// thread it runs on.
OrvMain* EngineGate();
OrvMain* StartedGate();
// For the exports that take no engine lock and wait for no thread: open
// inside callbacks too.
inline OrvMain* LocklessEngineGate() { return LibraryEngine(); }
OrvMain* LocklessStartedGate();
// False, refusing the export call for a null argument, when any is null.
bool NonNull(std::initializer_list<const void*> arguments);

inline bool LowByte(int value) { return (value & 0xFF) != 0; }
// Copies a value and its terminating null into a host buffer.
void CopyOut(wchar_t* buffer, const std::wstring& value);
