// The XInput entry points of OrvanePad; names and ordinals come from
// OrvanePad.def.
#include <windows.h>
#include <xinput.h>

#include "pad_proxy/PadLibrary.h"

extern "C" {
DWORD WINAPI XInputGetAudioDeviceIds(DWORD, wchar_t*, UINT*, wchar_t*, UINT*);
DWORD WINAPI PadOrdinal101(DWORD, DWORD, DWORD);
DWORD WINAPI PadOrdinal102(DWORD);
DWORD WINAPI PadOrdinal103(DWORD);
DWORD WINAPI PadOrdinal104(DWORD, DWORD);
DWORD WINAPI PadOrdinal108(DWORD, DWORD, DWORD, DWORD);

// Also ordinal 100: the same function, virtual pads included.
DWORD WINAPI XInputGetState(DWORD userIndex, XINPUT_STATE* state) {
    return ThePadProxy().GetState(userIndex, state);
}

DWORD WINAPI XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration) {
    return ThePadProxy().SetState(userIndex, vibration);
}

DWORD WINAPI XInputGetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* caps) {
    return ThePadProxy().GetCapabilities(userIndex, flags, caps);
}

void WINAPI XInputEnable(BOOL enable) { ThePadProxy().Enable(enable); }

DWORD WINAPI XInputGetDSoundAudioDeviceGuids(DWORD userIndex, GUID* render, GUID* capture) {
    return ThePadProxy().GetDSoundAudioDeviceGuids(userIndex, render, capture);
}

DWORD WINAPI XInputGetBatteryInformation(DWORD userIndex, BYTE devType, XINPUT_BATTERY_INFORMATION* info) {
    return ThePadProxy().GetBatteryInformation(userIndex, devType, info);
}

DWORD WINAPI XInputGetKeystroke(DWORD userIndex, DWORD reserved, XINPUT_KEYSTROKE* keystroke) {
    return ThePadProxy().GetKeystroke(userIndex, reserved, keystroke);
}

DWORD WINAPI XInputGetAudioDeviceIds(DWORD userIndex, wchar_t* renderId, UINT* renderCount,
                                     wchar_t* captureId, UINT* captureCount) {
    return ThePadProxy().GetAudioDeviceIds(userIndex, renderId, renderCount, captureId, captureCount);
}

DWORD WINAPI PadOrdinal101(DWORD a, DWORD b, DWORD c) { return ThePadProxy().Ordinal101(a, b, c); }
DWORD WINAPI PadOrdinal102(DWORD a) { return ThePadProxy().Ordinal102(a); }
DWORD WINAPI PadOrdinal103(DWORD a) { return ThePadProxy().Ordinal103(a); }
DWORD WINAPI PadOrdinal104(DWORD a, DWORD b) { return ThePadProxy().Ordinal104(a, b); }
DWORD WINAPI PadOrdinal108(DWORD a, DWORD b, DWORD c, DWORD d) {
    return ThePadProxy().Ordinal108(a, b, c, d);
}
}
