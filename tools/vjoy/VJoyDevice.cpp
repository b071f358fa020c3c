/*
 * Answers DirectInput device calls from a fresh copy of the driver's section, so no controller
 * state is kept between reads. A caller sets the data format, acquires, and then polls or reads; a
 * failed read clears acquired_, and the caller has to acquire again. The axis properties live in
 * axes_ and take effect when GetDeviceState passes them to MapAxis. Format, notification and
 * cooperative level can change only while unacquired. Effects, action maps and buffered data get
 * fixed answers.
 */
#include "VJoyDevice.h"

#include <cstring>
#include <cwchar>

#include "VJoyObjects.h"

namespace {
constexpr GUID kInstanceBase = {0x4F52564A, 0x4A4F, 0x5956, {0x8A, 0x31, 0x56, 0x4A, 0x4F, 0x59, 0x00, 0x00}};

// Object indexes run axes first, then hats from kFirstPov, then buttons from kFirstButton. The
// lower bound also turns away the negative result FindObject gives for an unknown object.
bool IsAxis(int object) { return object >= 0 && object < vjoy::kFirstPov; }

bool SameGuid(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The end-to-end tests run the engine both with and without notification.
bool NotificationSwitchedOff() {
    wchar_t value[8];
    const DWORD n = GetEnvironmentVariableW(L"ORVANE_VJOY_NO_NOTIFY", value, 8);
    // The call returns the length without the terminator, 0 when the variable is unset and the
    // needed size when it does not fit, so only exactly "1" passes.
    return n == 1 && value[0] == L'1';
}
}  // namespace

GUID VJoyDevice::InstanceGuid(int index) {
    GUID g = kInstanceBase;
    // The index is the last GUID byte, so a controller keeps its GUID from one enumeration to the
    // next and VJoyInput can find it again by comparing.
    g.Data4[7] = static_cast<BYTE>(index);
    return g;
}

// In the product GUID the vendor is the low word of Data1: vendor 0x1209 with product 0x0F50 gives
// 0x0F501209.
void VJoyDevice::DescribeInstance(int index, const VJoyPadInfo& info, DIDEVICEINSTANCEW& out) {
    std::memset(&out, 0, sizeof out);
    out.dwSize = sizeof out;
    out.guidInstance = InstanceGuid(index);
    // The form DirectInput gives HID products: VID and PID in Data1,
    // "PIDVID" at the end.
    out.guidProduct = {MAKELONG(info.vendorId, info.productId), 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
    bool pad = info.kind == kVJoyGamepad;
    out.dwDevType = pad ? (DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8) | DIDEVTYPE_HID)
                        : (DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8) | DIDEVTYPE_HID);
    // The length is bounded in case the section's name has no terminator. The copies below add
    // none either; the zeros from the memset end both strings.
    size_t n = wcsnlen(info.productName, kVJoyNameLength);
    wcsncpy(out.tszProductName, info.productName, n);
    wcsncpy(out.tszInstanceName, info.productName, n);
    out.wUsagePage = 1;  // generic desktop
    out.wUsage = pad ? 5 : 4;
}

// The instance data is a copy taken at creation, so GetDeviceInfo keeps reporting that identity
// even if the driver renames the controller later.
VJoyDevice::VJoyDevice(std::shared_ptr<VJoySource> source, int index, const DIDEVICEINSTANCEW& instance)
    : source_(std::move(source)), index_(index), instance_(instance) {}

HRESULT VJoyDevice::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IDirectInputDevice8W)) {
        *out = static_cast<IDirectInputDevice8W*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG VJoyDevice::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG VJoyDevice::Release() {
    // Held in a local because refs_ no longer exists after the delete. Deleting also stops the
    // notifier's thread, through the member's destructor.
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;  // the COM owner's end of life
    return static_cast<ULONG>(left);
}

// Presence and state come from the same copy of the section, so they belong together. On failure
// the caller's state is left untouched.
bool VJoyDevice::ReadState(VJoyPadState& state) {
    VJoySectionData data;
    if (!source_->Read(data) || !VJoyPresent(data, static_cast<uint32_t>(index_))) return false;
    state = data.state[index_];
    return true;
}

HRESULT VJoyDevice::GetCapabilities(LPDIDEVCAPS caps) {
    if (!caps) return E_POINTER;
    if (caps->dwSize != sizeof(DIDEVCAPS) && caps->dwSize != sizeof(DIDEVCAPS_DX3)) return DIERR_INVALIDPARAM;
    // Saved because the memset clears dwSize too. The fields filled below all lie within the
    // shorter DX3 structure, so both sizes are served alike.
    DWORD size = caps->dwSize;
    std::memset(caps, 0, size);
    caps->dwSize = size;
    caps->dwFlags = DIDC_ATTACHED | DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT;
    caps->dwDevType = instance_.dwDevType;
    caps->dwAxes = vjoy::kFirstPov;
    caps->dwButtons = vjoy::kObjectCount - vjoy::kFirstButton;
    caps->dwPOVs = vjoy::kFirstButton - vjoy::kFirstPov;
    return DI_OK;
}

HRESULT VJoyDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) {
    if (!callback) return DIERR_INVALIDPARAM;
    for (int i = 0; i < vjoy::kObjectCount; ++i) {
        if (!vjoy::MatchesFilter(i, flags)) continue;
        DIDEVICEOBJECTINSTANCEW object;
        object.dwSize = sizeof object;
        vjoy::FillObjectInstance(i, object);
        // A callback that stops the enumeration early is still a success for the caller.
        if (callback(&object, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
}

HRESULT VJoyDevice::GetProperty(REFGUID prop, LPDIPROPHEADER header) {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    // The DIPROP_ names are small integers dressed up as GUID references, so they are told apart
    // by address. Comparing their contents would read memory that is not there.
    bool range = &prop == &DIPROP_RANGE;
    bool word = &prop == &DIPROP_DEADZONE || &prop == &DIPROP_SATURATION;
    if (!range && !word) return DIERR_UNSUPPORTED;
    if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;
    // A device-wide query is answered from axis 0, which speaks for the others only as long as no
    // axis was set on its own.
    int object = header->dwHow == DIPH_DEVICE ? 0 : vjoy::FindObject(header->dwObj, header->dwHow);
    if (!IsAxis(object)) return DIERR_OBJECTNOTFOUND;
    const VJoyAxisProps& p = axes_[object];
    if (range) {
        auto* r = reinterpret_cast<DIPROPRANGE*>(header);
        r->lMin = p.min;
        r->lMax = p.max;
    } else {
        reinterpret_cast<DIPROPDWORD*>(header)->dwData = &prop == &DIPROP_DEADZONE ? p.deadZone : p.saturation;
    }
    return DI_OK;
}

HRESULT VJoyDevice::SetProperty(REFGUID prop, LPCDIPROPHEADER header) {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    if (&prop == &DIPROP_RANGE || &prop == &DIPROP_DEADZONE || &prop == &DIPROP_SATURATION)
        return SetAxisProperty(prop, header);
    return DIERR_UNSUPPORTED;
}

// Everything is checked before the first assignment, so a refused call leaves axes_ as it was. The
// caller has already checked the header pointer and its size.
HRESULT VJoyDevice::SetAxisProperty(REFGUID prop, LPCDIPROPHEADER header) {
    bool range = &prop == &DIPROP_RANGE;
    if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;
    // Device-wide by default, covering every axis; naming a single object narrows both ends to it.
    int first = 0, last = vjoy::kFirstPov - 1;
    if (header->dwHow != DIPH_DEVICE) {
        int object = vjoy::FindObject(header->dwObj, header->dwHow);
        if (object < 0) return DIERR_OBJECTNOTFOUND;
        if (!IsAxis(object)) return DIERR_UNSUPPORTED;
        first = last = object;
    } else if (header->dwObj != 0) {
        return DIERR_INVALIDPARAM;
    }
    if (range) {
        const auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
        // Equal ends are refused too, so MapAxis can rely on min lying below max when it clamps.
        if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
        for (int i = first; i <= last; ++i) {
            axes_[i].min = r->lMin;
            axes_[i].max = r->lMax;
        }
        return DI_OK;
    }
    DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    // The value is unsigned, so a -1 arrives as 4294967295 and is refused here. The two settings
    // are not compared with each other: MapAxis copes with a saturation at or below the dead zone
    // by jumping straight to the extreme.
    if (value > 10000) return DIERR_INVALIDPARAM;
    for (int i = first; i <= last; ++i) (&prop == &DIPROP_DEADZONE ? axes_[i].deadZone : axes_[i].saturation) = value;
    return DI_OK;
}

HRESULT VJoyDevice::Acquire() {
    if (!formatSet_) return DIERR_INVALIDPARAM;
    if (acquired_) return DI_NOEFFECT;
    // Read only to learn whether the controller is there; the values are dropped.
    VJoyPadState state;
    if (!ReadState(state)) return DIERR_UNPLUGGED;
    acquired_ = true;
    return DI_OK;
}

HRESULT VJoyDevice::Unacquire() {
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    return DI_OK;
}

// GetDeviceState reads the section itself, so polling fetches nothing for it. It only checks that
// the controller is still there and gives up the acquisition if not.
HRESULT VJoyDevice::Poll() {
    if (!acquired_) return DIERR_NOTACQUIRED;
    VJoyPadState state;
    if (ReadState(state)) return DI_OK;
    acquired_ = false;
    return DIERR_INPUTLOST;
}

HRESULT VJoyDevice::GetDeviceState(DWORD size, LPVOID data) {
    if (!data) return E_POINTER;
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
    VJoyPadState state;
    if (!ReadState(state)) {
        // From here on calls answer "not acquired" until the application acquires again, which
        // fails as long as the controller is missing.
        acquired_ = false;
        return DIERR_INPUTLOST;
    }
    // Needs no clearing: the eight axes, four hats and 32 buttons assigned below make up the whole
    // structure.
    DIJOYSTATE out;
    // The order has to match the driver's axis numbers and axes_: index 3 is Rx in all of them,
    // and index 6 the first slider.
    LONG* axes[8] = {&out.lX, &out.lY, &out.lZ, &out.lRx, &out.lRy, &out.lRz, &out.rglSlider[0], &out.rglSlider[1]};
    for (int i = 0; i < 8; ++i) *axes[i] = MapAxis(state.axes[i], axes_[i]);
    for (int h = 0; h < 4; ++h) out.rgdwPOV[h] = state.povs[h];
    // DirectInput applications test the high bit of a button byte, so any non-zero value in the
    // section becomes 0x80.
    for (int b = 0; b < 32; ++b) out.rgbButtons[b] = state.buttons[b] ? 0x80 : 0;
    std::memcpy(data, &out, sizeof out);
    return DI_OK;
}

HRESULT VJoyDevice::GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return DIERR_NOTBUFFERED; }

HRESULT VJoyDevice::SetDataFormat(LPCDIDATAFORMAT format) {
    if (!format) return E_POINTER;
    if (acquired_) return DIERR_ACQUIRED;
    // Only the DIJOYSTATE layout: the one format this double serves.
    if (format->dwSize != sizeof(DIDATAFORMAT) || format->dwDataSize != sizeof(DIJOYSTATE))
        return DIERR_INVALIDPARAM;
    // Acquire depends on this. A later format that is refused does not clear it, so the earlier
    // one stays in force.
    formatSet_ = true;
    return DI_OK;
}

HRESULT VJoyDevice::SetEventNotification(HANDLE event) {
    // As DirectInput: only while unacquired, and one event at a time.
    if (acquired_) return DIERR_ACQUIRED;
    if (!event) {
        // Stop waits until the thread has finished with the event, so the application may close
        // its handle once this returns.
        notifier_.Stop();
        return DI_OK;
    }
    if (NotificationSwitchedOff()) return DIERR_UNSUPPORTED;
    // Has to be asked first, because Start would quietly stop the running notification and replace
    // it.
    if (notifier_.Running()) return DIERR_HANDLEEXISTS;
    return notifier_.Start(index_, event) ? DI_OK : DIERR_OUTOFMEMORY;
}

HRESULT VJoyDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    if (acquired_) return DIERR_ACQUIRED;
    bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
    bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
    // Exactly one flag of each pair has to be given; both or neither is an error. The level is
    // only checked, not stored, and has no effect on later reads.
    if (exclusive == nonExclusive || foreground == background) return DIERR_INVALIDPARAM;
    // No window is accepted for background, non-exclusive reading only.
    if (!window && !(nonExclusive && background)) return E_HANDLE;
    if (window && !IsWindow(window)) return E_HANDLE;
    return DI_OK;
}

HRESULT VJoyDevice::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW info, DWORD obj, DWORD how) {
    if (!info) return E_POINTER;
    if (info->dwSize != sizeof(DIDEVICEOBJECTINSTANCEW) && info->dwSize != sizeof(DIDEVICEOBJECTINSTANCE_DX3W))
        return DIERR_INVALIDPARAM;
    int object = vjoy::FindObject(obj, how);
    if (object < 0) return DIERR_OBJECTNOTFOUND;
    vjoy::FillObjectInstance(object, *info);
    return DI_OK;
}

HRESULT VJoyDevice::GetDeviceInfo(LPDIDEVICEINSTANCEW info) {
    if (!info) return E_POINTER;
    if (info->dwSize != sizeof(DIDEVICEINSTANCEW) && info->dwSize != sizeof(DIDEVICEINSTANCE_DX3W))
        return DIERR_INVALIDPARAM;
    DWORD size = info->dwSize;
    // Copies only as much as the caller's structure holds. That overwrites dwSize with the full
    // size, so the caller's own is put back afterwards.
    std::memcpy(info, &instance_, size);
    info->dwSize = size;
    return DI_OK;
}

HRESULT VJoyDevice::RunControlPanel(HWND, DWORD) { return DIERR_UNSUPPORTED; }
// The constructor has already done all the setup, so there is nothing left to fail.
HRESULT VJoyDevice::Initialize(HINSTANCE, DWORD, REFGUID) { return DI_OK; }
HRESULT VJoyDevice::CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out, LPUNKNOWN) {
    // Cleared so that a caller who ignores the result is not left with a stale pointer.
    if (out) *out = nullptr;
    return DIERR_UNSUPPORTED;
}
// With no effects to list, this succeeds without calling back.
HRESULT VJoyDevice::EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) { return DI_OK; }
HRESULT VJoyDevice::GetEffectInfo(LPDIEFFECTINFOW, REFGUID) { return DIERR_DEVICENOTREG; }
HRESULT VJoyDevice::GetForceFeedbackState(LPDWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::SendForceFeedbackCommand(DWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) { return DI_OK; }
HRESULT VJoyDevice::Escape(LPDIEFFESCAPE) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) {
    return DIERR_UNSUPPORTED;
}
HRESULT VJoyDevice::WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyDevice::GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) { return DIERR_UNSUPPORTED; }
