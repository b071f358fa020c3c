#pragma once
// The shipped OrvanePad.dll as a game uses it: copied beside the game under
// the system XInput file name and loaded by that name.
#include <windows.h>
#include <xinput.h>

#include <string>

inline std::wstring GameFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.rfind(L'\\') + 1);
}

template <class Fn>
Fn ProcOf(HMODULE m, const char* nameOrOrdinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, nameOrOrdinal)));
}

inline const char* OrdinalName(WORD n) { return reinterpret_cast<const char*>(static_cast<ULONG_PTR>(n)); }

// The entry points a game resolves.
struct GamePad {
    explicit GamePad(const wchar_t* fileName) {
        module = LoadLibraryW((GameFolder() + fileName).c_str());
        if (!module) return;
        getState = ProcOf<decltype(getState)>(module, "XInputGetState");
        setState = ProcOf<decltype(setState)>(module, "XInputSetState");
        getCaps = ProcOf<decltype(getCaps)>(module, "XInputGetCapabilities");
        getBattery = ProcOf<decltype(getBattery)>(module, "XInputGetBatteryInformation");
        getKeystroke = ProcOf<decltype(getKeystroke)>(module, "XInputGetKeystroke");
        getAudioIds = ProcOf<decltype(getAudioIds)>(module, "XInputGetAudioDeviceIds");
        getGuids = ProcOf<decltype(getGuids)>(module, "XInputGetDSoundAudioDeviceGuids");
        enable = ProcOf<decltype(enable)>(module, "XInputEnable");
        getStateEx = ProcOf<decltype(getStateEx)>(module, OrdinalName(100));
    }
    ~GamePad() {
        if (module) FreeLibrary(module);
    }
    GamePad(const GamePad&) = delete;
    GamePad& operator=(const GamePad&) = delete;

    HMODULE module = nullptr;
    DWORD(WINAPI* getState)(DWORD, XINPUT_STATE*) = nullptr;
    DWORD(WINAPI* setState)(DWORD, XINPUT_VIBRATION*) = nullptr;
    DWORD(WINAPI* getCaps)(DWORD, DWORD, XINPUT_CAPABILITIES*) = nullptr;
    DWORD(WINAPI* getBattery)(DWORD, BYTE, XINPUT_BATTERY_INFORMATION*) = nullptr;
    DWORD(WINAPI* getKeystroke)(DWORD, DWORD, XINPUT_KEYSTROKE*) = nullptr;
    DWORD(WINAPI* getAudioIds)(DWORD, wchar_t*, UINT*, wchar_t*, UINT*) = nullptr;
    DWORD(WINAPI* getGuids)(DWORD, GUID*, GUID*) = nullptr;
    void(WINAPI* enable)(BOOL) = nullptr;
    DWORD(WINAPI* getStateEx)(DWORD, XINPUT_STATE*) = nullptr;
};
