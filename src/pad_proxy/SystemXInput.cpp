#include "pad_proxy/SystemXInput.h"

#include <cwchar>

namespace {
template <class Fn>
Fn Resolve(HMODULE module, const char* nameOrOrdinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, nameOrOrdinal)));
}

const char* Ordinal(WORD n) { return reinterpret_cast<const char*>(static_cast<ULONG_PTR>(n)); }
}  // namespace

bool SystemPathFor(const wchar_t* systemDir, const wchar_t* ownPath, wchar_t* out) {
    const wchar_t* slash = wcsrchr(ownPath, L'\\');
    if (!slash) return false;
    // Checked here: an overlong path must fail, not reach the C run time's
    // invalid-parameter handler.
    if (wcslen(systemDir) + wcslen(slash) >= kPathLimit) return false;
    wcscpy(out, systemDir);
    return wcscat_s(out, kPathLimit, slash) == 0;
}

bool LoadSystemXInput(HMODULE ownModule, SystemXInput& system) {
    wchar_t systemDir[kPathLimit] = {};
    wchar_t ownPath[kPathLimit] = {};
    UINT dirLength = GetSystemDirectoryW(systemDir, kPathLimit);
    if (dirLength == 0 || dirLength >= kPathLimit) return false;
    DWORD ownLength = GetModuleFileNameW(ownModule, ownPath, kPathLimit);
    if (ownLength == 0 || ownLength >= kPathLimit) return false;
    wchar_t path[kPathLimit] = {};
    if (!SystemPathFor(systemDir, ownPath, path)) return false;

    if (!system.module) {
        // The absolute path keeps the loader from finding this library again
        // in the game's folder.
        HMODULE loaded = LoadLibraryW(path);
        if (!loaded) return false;
        if (loaded == ownModule) {
            FreeLibrary(loaded);
            return false;
        }
        // Kept until the process ends, never freed at detach: that would
        // unload a library from inside the loader lock for no gain, and a
        // proxy loaded again only adds a reference to the one still mapped.
        system.module = loaded;
    }
    HMODULE m = system.module;
    system.getState = Resolve<SystemXInput::GetState>(m, "XInputGetState");
    system.setState = Resolve<SystemXInput::SetState>(m, "XInputSetState");
    system.getCapabilities = Resolve<SystemXInput::GetCapabilities>(m, "XInputGetCapabilities");
    system.getDSoundGuids = Resolve<SystemXInput::GetDSoundGuids>(m, "XInputGetDSoundAudioDeviceGuids");
    system.enable = Resolve<SystemXInput::Enable>(m, "XInputEnable");
    system.getAudioIds = Resolve<SystemXInput::GetAudioIds>(m, "XInputGetAudioDeviceIds");
    system.getBattery = Resolve<SystemXInput::GetBattery>(m, "XInputGetBatteryInformation");
    system.getKeystroke = Resolve<SystemXInput::GetKeystroke>(m, "XInputGetKeystroke");
    system.ordinal101 = Resolve<SystemXInput::Ordinal3>(m, Ordinal(101));
    system.ordinal102 = Resolve<SystemXInput::Ordinal1>(m, Ordinal(102));
    system.ordinal103 = Resolve<SystemXInput::Ordinal1>(m, Ordinal(103));
    system.ordinal104 = Resolve<SystemXInput::Ordinal2>(m, Ordinal(104));
    system.ordinal108 = Resolve<SystemXInput::Ordinal4>(m, Ordinal(108));
    return true;
}
