#pragma once
#include <windows.h>
#include <xinput.h>

// Entry points of the system XInput library, resolved by name and ordinal.
// A missing entry point stays null; callers test before calling.
struct XInputTable {
    using GetStateFn = DWORD(WINAPI*)(DWORD userIndex, XINPUT_STATE* state);
    using SetStateFn = DWORD(WINAPI*)(DWORD userIndex, XINPUT_VIBRATION* vibration);
    using GetCapabilitiesFn = DWORD(WINAPI*)(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* caps);
    using GetDSoundGuidsFn = DWORD(WINAPI*)(DWORD userIndex, GUID* render, GUID* capture);
    using EnableFn = void(WINAPI*)(BOOL enable);
    using GetAudioDeviceIdsFn = DWORD(WINAPI*)(DWORD userIndex, LPWSTR render, UINT* renderCount,
                                               LPWSTR capture, UINT* captureCount);
    using GetBatteryFn = DWORD(WINAPI*)(DWORD userIndex, BYTE type, XINPUT_BATTERY_INFORMATION* info);
    using GetKeystrokeFn = DWORD(WINAPI*)(DWORD userIndex, DWORD reserved, XINPUT_KEYSTROKE* keystroke);

    GetStateFn getState = nullptr;
    SetStateFn setState = nullptr;
    GetCapabilitiesFn getCapabilities = nullptr;
    GetDSoundGuidsFn getDSoundAudioDeviceGuids = nullptr;
    EnableFn enable = nullptr;
    GetAudioDeviceIdsFn getAudioDeviceIds = nullptr;
    GetBatteryFn getBatteryInformation = nullptr;
    GetKeystrokeFn getKeystroke = nullptr;
    // Ordinal 100: the get-state call that also reports the guide button.
    GetStateFn getStateEx = nullptr;
    // Ordinals 101, 102, 103, 104 and 108: resolved, never called.
    FARPROC ordinal101 = nullptr;
    FARPROC ordinal102 = nullptr;
    FARPROC ordinal103 = nullptr;
    FARPROC ordinal104 = nullptr;
    FARPROC ordinal108 = nullptr;
};

// Fills every entry of `table` from `module` (all null for a null module).
void ResolveXInputTable(HMODULE module, XInputTable& table);

// The loaded XInput library: sole owner of its module handle.
class XInputLibrary {
public:
    XInputLibrary() = default;
    ~XInputLibrary() { Free(); }
    XInputLibrary(const XInputLibrary&) = delete;
    XInputLibrary& operator=(const XInputLibrary&) = delete;

    // Takes ownership of `module` (may be null) and its table.
    void Adopt(HMODULE module, const XInputTable& table);
    void Free();

    HMODULE Module() const { return module_; }
    const XInputTable& Table() const { return table_; }

private:
    HMODULE module_ = nullptr;
    XInputTable table_{};
};

// The five file names tried, newest first, each appended to the system
// directory.
extern const wchar_t* const kXInputLibraryNames[5];

// Loads the first of the five names that loads from the system directory
// (absolute paths only: a library of the same name in the host's folder is
// never picked up) and resolves its table. False when none loads.
bool LoadNewestXInput(XInputLibrary& library);
