#pragma once
// OrvaneRun.dll as the sample host uses it: loaded at run time, the exports
// it calls resolved by name, and the configuration calls of a profile file
// made through them.
#include <windows.h>

#include "HostCallbacks.h"
#include "ProfileScript.h"
#include "orvane/OrvaneRun.h"

template <class Fn>
Fn Get(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

struct Engine {
    HMODULE dll = nullptr;
    ORV_BOOL (*Begin)() = nullptr;
    ORV_BOOL (*End)() = nullptr;
    ORV_BOOL (*Report)(int) = nullptr;
    void (*SetMainHWND)(ORV_HWND) = nullptr;
    decltype(&API_SetPollPeriod) SetPollPeriod = nullptr;
    decltype(&API_AddProfile) AddProfile = nullptr;
    decltype(&API_AddPage) AddPage = nullptr;
    decltype(&API_AddFunction) AddFunction = nullptr;
    decltype(&API_AddProcess) AddProcess = nullptr;
    decltype(&API_SetAssignJoyLimit) SetAssignJoyLimit = nullptr;
    decltype(&API_UpdateAssignJoyFunc) UpdateAssignJoyFunc = nullptr;
    decltype(&API_UpdateAssignJoyPair) UpdateAssignJoyPair = nullptr;
    decltype(&API_InitialProfile) InitialProfile = nullptr;
    decltype(&API_SetProfile) SetProfile = nullptr;
    decltype(&API_GetJoystickCount) JoystickCount = nullptr;
    decltype(&API_CheckProfile) CheckProfile = nullptr;

    template <class Fn>
    bool Bind(Fn& fn, const char* name) {
        fn = Get<Fn>(dll, name);
        return fn != nullptr;
    }

    bool Load(DWORD startTick) {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        if (!dll) return false;
        bool ok = Bind(Begin, "API_BeginOrv") && Bind(End, "API_EndOrv") && Bind(Report, "API_ReportOrv") &&
                  Bind(SetMainHWND, "API_SetMainHWND") && Bind(SetPollPeriod, "API_SetPollPeriod") && Bind(AddProfile, "API_AddProfile") &&
                  Bind(AddPage, "API_AddPage") && Bind(AddFunction, "API_AddFunction") &&
                  Bind(AddProcess, "API_AddProcess") && Bind(SetAssignJoyLimit, "API_SetAssignJoyLimit") &&
                  Bind(UpdateAssignJoyFunc, "API_UpdateAssignJoyFunc") &&
                  Bind(UpdateAssignJoyPair, "API_UpdateAssignJoyPair") &&
                  Bind(InitialProfile, "API_InitialProfile") && Bind(SetProfile, "API_SetProfile") &&
                  Bind(JoystickCount, "API_GetJoystickCount") && Bind(CheckProfile, "API_CheckProfile");
        if (!ok) return false;
        // Callbacks before Begin: the first status texts come from Begin itself.
        return RegisterCallbacks(dll, startTick);
    }

    // One configuration call of a profile file; true when the export
    // reports success (an index for the Add calls, 1 for the others).
    bool Apply(const ProfileCall& c) {
        const std::vector<ProfileArg>& a = c.args;
        auto s = [&](size_t i) { return a[i].text.c_str(); };
        auto n = [&](size_t i) { return a[i].value; };
        if (c.name == "AddProfile")
            return AddProfile(s(0), s(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), s(9), s(10), s(11), s(12)) >= 0;
        if (c.name == "AddPage") return AddPage(s(0), s(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8)) >= 0;
        if (c.name == "AddFunction")
            return AddFunction(s(0), s(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10)) >= 0;
        if (c.name == "AddProcess") return AddProcess(s(0), s(1), s(2)) >= 0;
        if (c.name == "SetAssignJoyLimit") return SetAssignJoyLimit(n(0), n(1), n(2), n(3), n(4), n(5), n(6));
        if (c.name == "UpdateAssignJoyFunc") return UpdateAssignJoyFunc(n(0), n(1), n(2));
        if (c.name == "UpdateAssignJoyPair") return UpdateAssignJoyPair(n(0), n(1), n(2), n(3));
        if (c.name == "InitialProfile") return InitialProfile(s(0));
        if (c.name == "SetProfile") return SetProfile(s(0));
        return false;
    }
};

