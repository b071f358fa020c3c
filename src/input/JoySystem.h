#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <string>

#include "input/XInputTable.h"

// What the joystick input reaches of the system where tests substitute
// hardware: the DirectInput factory, the XInput library, the WMI product
// check, the clock, the pump's wait for the devices' change events and the
// settings file's path. The defaults are the real calls.
struct JoySystem {
    using DirectInputCreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
    // MsgWaitForMultipleObjects' shape; a wake mask of 0 watches no messages.
    using WaitFn = DWORD(WINAPI*)(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask);

    DirectInputCreateFn directInput8Create;
    bool (*loadXInput)(XInputLibrary& library);
    bool (*isXInputDevice)(const GUID& product);
    DWORD(WINAPI* clock)();
    WaitFn waitForChange;
    std::wstring (*settingsPath)();

    static JoySystem Default();
};
