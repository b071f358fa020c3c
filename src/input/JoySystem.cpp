#include "input/JoySystem.h"

#include <mmsystem.h>

#include "input/XInputDetect.h"
#include "log/Folders.h"

namespace {
// The pump's wait between polls. Without a message mask it waits on the
// change events alone, or sleeps when there are none: under Wine a wait that
// also watches the thread's message queue costs several more round trips to
// its server per poll, and the pump looks at its messages between polls
// anyway.
DWORD WINAPI WaitForChange(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask) {
    if (wakeMask) return MsgWaitForMultipleObjects(count, handles, waitAll, ms, wakeMask);
    if (count == 0) {
        Sleep(ms);
        return WAIT_TIMEOUT;
    }
    return WaitForMultipleObjects(count, handles, waitAll, ms);
}
}  // namespace

JoySystem JoySystem::Default() {
    JoySystem system;
    system.directInput8Create = &DirectInput8Create;
    system.loadXInput = &LoadNewestXInput;
    system.isXInputDevice = &IsXInputDevice;
    system.clock = &timeGetTime;
    system.waitForChange = &WaitForChange;
    system.settingsPath = &GetSettingsPath;
    return system;
}
