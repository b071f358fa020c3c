#pragma once
// The shipped OrvaneRun.dll as a host loads it: by name from its own folder,
// every export through GetProcAddress.
#include <windows.h>

#include "orvane/OrvaneRun.h"

template <class Fn>
Fn HostProc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

struct OrvaneHost {
    OrvaneHost() : dll(LoadLibraryW(L"OrvaneRun.dll")) {
        if (!dll) return;
#define ORV_RESOLVE(name) name = HostProc<decltype(name)>(dll, #name)
        ORV_RESOLVE(API_BeginOrv);
        ORV_RESOLVE(API_EndOrv);
        ORV_RESOLVE(API_ControlOrv);
        ORV_RESOLVE(API_ReportOrv);
        ORV_RESOLVE(API_GetJoystickCount);
        ORV_RESOLVE(API_GetJoystickInf);
        ORV_RESOLVE(API_UpdateJoystick);
        ORV_RESOLVE(API_SetAssignJoyLimit);
        ORV_RESOLVE(API_AddProfile);
        ORV_RESOLVE(API_SetProfile);
        ORV_RESOLVE(API_AddPage);
        ORV_RESOLVE(API_AddFunction);
        ORV_RESOLVE(API_SetMainHWND);
        ORV_RESOLVE(API_SetPollPeriod);
        ORV_RESOLVE(API_InitialProfile);
        ORV_RESOLVE(API_AddProcess);
        ORV_RESOLVE(API_RemoveProcess);
        ORV_RESOLVE(API_GetUserFolder);
        ORV_RESOLVE(API_Log);
        ORV_RESOLVE(API_GetLastReason);
        ORV_RESOLVE(SetCBOnProfilePage);
        ORV_RESOLVE(SetCBOnStatus);
        ORV_RESOLVE(SetCBOnXYZRot);
        ORV_RESOLVE(SetCBOnPair);
        ORV_RESOLVE(SetCBOnPov);
        ORV_RESOLVE(SetCBOnButton);
        ORV_RESOLVE(SetCBOnSliderTrigger);
        ORV_RESOLVE(SetCBOnAction);
#undef ORV_RESOLVE
    }
    ~OrvaneHost() {
        if (dll) FreeLibrary(dll);
    }
    OrvaneHost(const OrvaneHost&) = delete;
    OrvaneHost& operator=(const OrvaneHost&) = delete;

    // Every export the tests use was found.
    bool Complete() const {
        return dll && API_BeginOrv && API_EndOrv && API_ControlOrv && API_ReportOrv && API_GetJoystickCount &&
               API_GetJoystickInf && API_UpdateJoystick && API_SetAssignJoyLimit && API_AddProfile &&
               API_SetProfile && API_AddPage && API_AddFunction && API_SetMainHWND && API_SetPollPeriod && API_InitialProfile && API_AddProcess && API_RemoveProcess &&
               API_GetUserFolder && API_Log && API_GetLastReason &&
               SetCBOnProfilePage && SetCBOnStatus && SetCBOnXYZRot && SetCBOnPair && SetCBOnPov && SetCBOnButton &&
               SetCBOnSliderTrigger && SetCBOnAction;
    }

    HMODULE dll;
    decltype(&::API_BeginOrv) API_BeginOrv = nullptr;
    decltype(&::API_EndOrv) API_EndOrv = nullptr;
    decltype(&::API_ControlOrv) API_ControlOrv = nullptr;
    decltype(&::API_ReportOrv) API_ReportOrv = nullptr;
    decltype(&::API_GetJoystickCount) API_GetJoystickCount = nullptr;
    decltype(&::API_GetJoystickInf) API_GetJoystickInf = nullptr;
    decltype(&::API_UpdateJoystick) API_UpdateJoystick = nullptr;
    decltype(&::API_SetAssignJoyLimit) API_SetAssignJoyLimit = nullptr;
    decltype(&::API_AddProfile) API_AddProfile = nullptr;
    decltype(&::API_SetProfile) API_SetProfile = nullptr;
    decltype(&::API_AddPage) API_AddPage = nullptr;
    decltype(&::API_AddFunction) API_AddFunction = nullptr;
    decltype(&::API_SetMainHWND) API_SetMainHWND = nullptr;
    decltype(&::API_SetPollPeriod) API_SetPollPeriod = nullptr;
    decltype(&::API_InitialProfile) API_InitialProfile = nullptr;
    decltype(&::API_AddProcess) API_AddProcess = nullptr;
    decltype(&::API_RemoveProcess) API_RemoveProcess = nullptr;
    decltype(&::API_GetUserFolder) API_GetUserFolder = nullptr;
    decltype(&::API_Log) API_Log = nullptr;
    decltype(&::API_GetLastReason) API_GetLastReason = nullptr;
    decltype(&::SetCBOnProfilePage) SetCBOnProfilePage = nullptr;
    decltype(&::SetCBOnStatus) SetCBOnStatus = nullptr;
    decltype(&::SetCBOnXYZRot) SetCBOnXYZRot = nullptr;
    decltype(&::SetCBOnPair) SetCBOnPair = nullptr;
    decltype(&::SetCBOnPov) SetCBOnPov = nullptr;
    decltype(&::SetCBOnButton) SetCBOnButton = nullptr;
    decltype(&::SetCBOnSliderTrigger) SetCBOnSliderTrigger = nullptr;
    decltype(&::SetCBOnAction) SetCBOnAction = nullptr;
};
