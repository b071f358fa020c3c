/*
 * Finds virtual controllers in the driver's section and hands out device objects for them.
 * EnumDevices reports instance GUIDs, and CreateDevice and GetDeviceStatus look such a GUID up
 * again through IndexOf. Each of these calls reads the section anew, so a controller can vanish
 * between enumeration and creation. The one source is shared with every device created here.
 */
#include "VJoyInput.h"

#include <cstring>
#include <new>

#include "VJoyDevice.h"

namespace {
bool SameGuid(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Whether an EnumDevices filter (a class or a DI8DEVTYPE_*) covers a device
// of this kind.
bool Covers(DWORD devType, uint32_t kind) {
    // Only the low byte is the type. A filter that also carries a subtype in the higher bits
    // matches as if it had none.
    switch (devType & 0xFF) {
    case DI8DEVCLASS_ALL:
    case DI8DEVCLASS_GAMECTRL: return true;
    case DI8DEVTYPE_GAMEPAD: return kind == kVJoyGamepad;
    case DI8DEVTYPE_JOYSTICK: return kind == kVJoyJoystick;
    default: return false;
    }
}
}  // namespace

VJoyInput::VJoyInput() : source_(std::make_shared<VJoySource>()) {}

HRESULT VJoyInput::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IDirectInput8W)) {
        *out = static_cast<IDirectInput8W*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG VJoyInput::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG VJoyInput::Release() {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;  // the COM owner's end of life
    return static_cast<ULONG>(left);
}

// Leaves the copy it searched in data, so that CreateDevice describes the controller from the same
// read that found it.
int VJoyInput::IndexOf(REFGUID guid, VJoySectionData& data) {
    if (!source_->Read(data)) return -1;
    for (uint32_t i = 0; i < data.deviceCount; ++i)
        if (VJoyPresent(data, i) && SameGuid(guid, VJoyDevice::InstanceGuid(static_cast<int>(i))))
            return static_cast<int>(i);
    return -1;
}

HRESULT VJoyInput::CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN outer) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    VJoySectionData data;
    int index = IndexOf(guid, data);
    if (index < 0) return DIERR_DEVICENOTREG;
    DIDEVICEINSTANCEW instance;
    VJoyDevice::DescribeInstance(index, data.info[index], instance);
    // The device shares ownership of the source and so may outlive this object. The non-throwing
    // new turns a failed allocation into an error code.
    VJoyDevice* device = new (std::nothrow) VJoyDevice(source_, index, instance);
    if (!device) return E_OUTOFMEMORY;
    *out = device;  // the caller owns the first reference
    return DI_OK;
}

HRESULT VJoyInput::EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref, DWORD flags) {
    if (!callback) return DIERR_INVALIDPARAM;
    // No virtual controller has force feedback.
    if (flags & DIEDFL_FORCEFEEDBACK) return DI_OK;
    VJoySectionData data;
    // An unreadable section looks like a machine with no controllers: success, and no callback.
    if (!source_->Read(data)) return DI_OK;
    for (uint32_t i = 0; i < data.deviceCount; ++i) {
        // Absent controllers are skipped whatever the flags say, so a request for attached devices
        // only needs no handling of its own.
        if (!VJoyPresent(data, i) || !Covers(devType, data.info[i].kind)) continue;
        DIDEVICEINSTANCEW instance;
        VJoyDevice::DescribeInstance(static_cast<int>(i), data.info[i], instance);
        // The instance is a local, so a callback that wants to keep it has to copy it.
        if (callback(&instance, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
}

HRESULT VJoyInput::GetDeviceStatus(REFGUID guid) {
    VJoySectionData data;
    // The copy is needed only for the search; an absent controller is reported the same way as an
    // unknown GUID.
    return IndexOf(guid, data) >= 0 ? DI_OK : DIERR_DEVICENOTREG;
}

HRESULT VJoyInput::RunControlPanel(HWND, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT VJoyInput::Initialize(HINSTANCE, DWORD) { return DI_OK; }
HRESULT VJoyInput::FindDevice(REFGUID, LPCWSTR, LPGUID) { return DIERR_DEVICENOTREG; }
HRESULT VJoyInput::EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW, LPVOID, DWORD) {
    return DIERR_UNSUPPORTED;
}
HRESULT VJoyInput::ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD, LPVOID) {
    return DIERR_UNSUPPORTED;
}
