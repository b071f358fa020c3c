#include "input/JoySystem.h"

#include <mmsystem.h>

#include "input/XInputDetect.h"
#include "log/Folders.h"

JoySystem JoySystem::Default() {
    JoySystem system;
    system.directInput8Create = &DirectInput8Create;
    system.loadXInput = &LoadNewestXInput;
    system.isXInputDevice = &IsXInputDevice;
    system.clock = &timeGetTime;
    system.settingsPath = &GetSettingsPath;
    return system;
}
