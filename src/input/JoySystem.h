#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <string>

#include "input/XInputTable.h"

// What the joystick input reaches of the system where tests substitute
// hardware: the DirectInput factory, the XInput library, the WMI product
// check, the clock and the settings file's path. The defaults are the real
// calls.
struct JoySystem {
    using DirectInputCreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);

    DirectInputCreateFn directInput8Create;
    bool (*loadXInput)(XInputLibrary& library);
    bool (*isXInputDevice)(const GUID& product);
    DWORD(WINAPI* clock)();
    std::wstring (*settingsPath)();

    static JoySystem Default();
};
