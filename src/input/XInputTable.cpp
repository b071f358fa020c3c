#include "input/XInputTable.h"

#include <cwchar>

namespace {
template <class Fn>
Fn Resolve(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

FARPROC ByOrdinal(HMODULE module, WORD ordinal) {
    return module ? GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) : nullptr;
}
}  // namespace

const wchar_t* const kXInputLibraryNames[5] = {L"\\XInput1_4.dll", L"\\XInput1_3.dll", L"\\XInput1_2.dll",
                                               L"\\XInput1_1.dll", L"\\XInput9_1_0.dll"};

void ResolveXInputTable(HMODULE module, XInputTable& t) {
    t.getState = Resolve<XInputTable::GetStateFn>(module, "XInputGetState");
    t.setState = Resolve<XInputTable::SetStateFn>(module, "XInputSetState");
    t.getCapabilities = Resolve<XInputTable::GetCapabilitiesFn>(module, "XInputGetCapabilities");
    t.getDSoundAudioDeviceGuids =
        Resolve<XInputTable::GetDSoundGuidsFn>(module, "XInputGetDSoundAudioDeviceGuids");
    t.enable = Resolve<XInputTable::EnableFn>(module, "XInputEnable");
    t.getAudioDeviceIds = Resolve<XInputTable::GetAudioDeviceIdsFn>(module, "XInputGetAudioDeviceIds");
    t.getBatteryInformation = Resolve<XInputTable::GetBatteryFn>(module, "XInputGetBatteryInformation");
    t.getKeystroke = Resolve<XInputTable::GetKeystrokeFn>(module, "XInputGetKeystroke");
    t.getStateEx = reinterpret_cast<XInputTable::GetStateFn>(reinterpret_cast<void*>(ByOrdinal(module, 100)));
    t.ordinal101 = ByOrdinal(module, 101);
    t.ordinal102 = ByOrdinal(module, 102);
    t.ordinal103 = ByOrdinal(module, 103);
    t.ordinal104 = ByOrdinal(module, 104);
    t.ordinal108 = ByOrdinal(module, 108);
}

void XInputLibrary::Adopt(HMODULE module, const XInputTable& table) {
    Free();
    module_ = module;
    table_ = table;
}

void XInputLibrary::Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    table_ = XInputTable{};
}

bool LoadNewestXInput(XInputLibrary& library) {
    library.Free();
    wchar_t systemDir[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(systemDir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    for (const wchar_t* name : kXInputLibraryNames) {
        wchar_t path[MAX_PATH];
        if (length + wcslen(name) >= MAX_PATH) continue;
        wcscpy(path, systemDir);
        wcscat(path, name);
        if (HMODULE module = LoadLibraryW(path)) {
            XInputTable table;
            ResolveXInputTable(module, table);
            library.Adopt(module, table);
            return true;
        }
    }
    return false;
}
