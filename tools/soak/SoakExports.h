/*
 * One list of names produces both the typed function pointers and the code that fills them, so a
 * new export needs only one more entry. Load fills the pointers in list order and stops at the
 * first name it cannot find. Calls may go through them only between a Load that returned true and
 * Unload.
 */
#pragma once
// Every export of OrvaneRun.dll, resolved by name from the library the soak
// host loads as any host would.
#include <windows.h>

#include "orvane/OrvaneRun.h"

// Each name must be declared in the included header, which supplies its type, and exported under
// exactly this spelling, which becomes the lookup string.
#define SOAK_EXPORTS(X)                                                                                   \
    X(API_BeginOrv) X(API_EndOrv) X(API_UpdateOrv) X(API_ControlOrv) X(API_ReportOrv) X(API_PauseOrv)     \
    X(API_ResumeOrv) X(API_ResetOrv) X(API_ClearAllData) X(API_ControlProfileSound) X(API_WatchProcess)   \
    X(API_SetMainHWND) X(API_SetPollPeriod) X(API_GetJoystickCount) X(API_GetJoystickInf) X(API_UpdateJoystick)                \
    X(API_SetAssignJoyLimit) X(API_UpdateAssignJoyFunc) X(API_ClearAssignJoyFunc)                         \
    X(API_UpdateAssignJoyPair) X(API_ClearAssignJoyPair) X(API_InitialProfile) X(API_SetProfile)          \
    X(API_ClearProfile) X(API_RemoveProfile) X(API_AddProfile) X(API_UpdateProfile) X(API_ClearPage)      \
    X(API_RemovePage) X(API_AddPage) X(API_UpdatePage) X(API_ClearFunction) X(API_RemoveFunction)         \
    X(API_AddFunction) X(API_UpdateFunction) X(API_ClearProcess) X(API_RemoveProcess) X(API_AddProcess)   \
    X(API_UpdateProcess) X(API_GetLaunchCode) X(API_GetDataFolder) X(API_GetUserFolder) X(API_Log)        \
    X(API_JudgeX64Exe) X(SetCBOnReport) X(SetCBOnStatus) X(SetCBOnDeviceChange) X(SetCBOnProfilePage)    \
    X(SetCBOnXYZRot) X(SetCBOnPair) X(SetCBOnSliderTrigger) X(SetCBOnPov) X(SetCBOnButton)                \
    X(SetCBOnAction) X(SetCBOnLaunch) X(OnReport) X(OnStatus) X(OnDeviceChange) X(OnProfilePage)          \
    X(OnXYZRot) X(OnPair) X(OnSliderTrigger) X(OnPov) X(OnButton) X(OnAction) X(OnLaunch)

struct SoakExports {
// The leading :: picks the header's function over the member of the same name; decltype reads only
// its type, so this creates no link-time reference.
#define SOAK_MEMBER(name) decltype(&::name) name = nullptr;
    SOAK_EXPORTS(SOAK_MEMBER)
#undef SOAK_MEMBER

    HMODULE dll = nullptr;

    // Loads the library beside the program; false when it or any export is
    // missing (the name of the first missing one in `missing`).
    bool Load(const char** missing) {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        if (!dll) {
            *missing = "OrvaneRun.dll";
            return false;
        }
// The return leaves Load itself, with the library still loaded and the earlier pointers set. The
// name handed back is a string literal and stays valid.
#define SOAK_RESOLVE(name)                                                                           \
    name = reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(GetProcAddress(dll, #name))); \
    if (!name) {                                                                                     \
        *missing = #name;                                                                            \
        return false;                                                                                \
    }
        SOAK_EXPORTS(SOAK_RESOLVE)
#undef SOAK_RESOLVE
        return true;
    }
    // The function pointers keep their old addresses, so threads that call through them must have
    // finished first. A second call does nothing.
    void Unload() {
        if (dll) FreeLibrary(dll);
        dll = nullptr;
    }
};
