#pragma once
#include <windows.h>
#include <xinput.h>

// The system library of the proxy's own file name and its entry points; a
// pointer stays null when the system library lacks the entry.
struct SystemXInput {
    using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
    using SetState = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);
    using GetCapabilities = DWORD(WINAPI*)(DWORD, DWORD, XINPUT_CAPABILITIES*);
    using GetDSoundGuids = DWORD(WINAPI*)(DWORD, GUID*, GUID*);
    using Enable = void(WINAPI*)(BOOL);
    using GetAudioIds = DWORD(WINAPI*)(DWORD, wchar_t*, UINT*, wchar_t*, UINT*);
    using GetBattery = DWORD(WINAPI*)(DWORD, BYTE, XINPUT_BATTERY_INFORMATION*);
    using GetKeystroke = DWORD(WINAPI*)(DWORD, DWORD, XINPUT_KEYSTROKE*);
    using Ordinal1 = DWORD(WINAPI*)(DWORD);
    using Ordinal2 = DWORD(WINAPI*)(DWORD, DWORD);
    using Ordinal3 = DWORD(WINAPI*)(DWORD, DWORD, DWORD);
    using Ordinal4 = DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD);

    HMODULE module = nullptr;
    GetState getState = nullptr;
    SetState setState = nullptr;
    GetCapabilities getCapabilities = nullptr;
    GetDSoundGuids getDSoundGuids = nullptr;
    Enable enable = nullptr;
    GetAudioIds getAudioIds = nullptr;
    GetBattery getBattery = nullptr;
    GetKeystroke getKeystroke = nullptr;
    Ordinal3 ordinal101 = nullptr;
    Ordinal1 ordinal102 = nullptr;
    Ordinal1 ordinal103 = nullptr;
    Ordinal2 ordinal104 = nullptr;
    Ordinal4 ordinal108 = nullptr;
};

constexpr DWORD kPathLimit = 260;

// systemDir + the last backslash of ownPath and what follows it. False when
// ownPath has no backslash or the result does not fit kPathLimit.
bool SystemPathFor(const wchar_t* systemDir, const wchar_t* ownPath, wchar_t* out);

// Loads (unless already loaded) the library of ownModule's file name from the
// system directory by its absolute path and resolves its entry points. A
// path that leads back to ownModule itself counts as a failure: forwarding
// would call this library again.
bool LoadSystemXInput(HMODULE ownModule, SystemXInput& system);
