#include "FakeInput.h"

#include <objbase.h>

#include <cstring>
#include <cwchar>

namespace {
FakeWorld* g_world = nullptr;

class FakeDevice final : public IDirectInputDevice8W {
public:
    explicit FakeDevice(DeviceScript* s) : s_(s) {
        s_->created = true;
        ++s_->refs;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++s_->refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = --s_->refs;
        if (left == 0) {
            s_->Record(DeviceCall::Release);
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS caps) override {
        if (caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
        caps->dwAxes = s_->axisObjects;
        return s_->getCapabilities;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) override {
        if (FAILED(s_->enumObjects)) return s_->enumObjects;
        if (!(flags & DIDFT_AXIS)) return DI_OK;
        for (int i = 0; i < s_->axisObjects; ++i) {
            DIDEVICEOBJECTINSTANCEW object{};
            object.dwSize = sizeof(object);
            object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i);
            if (callback(&object, ref) == DIENUM_STOP) break;
        }
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID which, LPCDIPROPHEADER header) override {
        DeviceScript::Property p{&which, header->dwObj, header->dwHow, 0, 0, 0};
        if (&which == &DIPROP_RANGE) {
            auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
            p.min = range->lMin;
            p.max = range->lMax;
        } else {
            p.data = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        }
        int n = static_cast<int>(s_->properties.size());
        s_->properties.push_back(p);
        const int axis = static_cast<int>(DIDFT_GETINSTANCE(header->dwObj));
        if (axis == s_->refuseAxis) return DIERR_UNSUPPORTED;
        if (n == s_->failPropertyAt) return DIERR_INVALIDPARAM;
        if (&which == &DIPROP_RANGE && axis < 8) s_->rangeSet[axis] = true;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE Acquire() override {
        ++s_->acquireCalls;
        s_->Record(DeviceCall::Acquire);
        if (s_->acquireLost > 0) {
            --s_->acquireLost;
            return DIERR_INPUTLOST;
        }
        if (s_->unplugged) return DIERR_UNPLUGGED;
        s_->acquired = true;
        s_->acquiredByCall = true;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE Unacquire() override {
        ++s_->unacquireCalls;
        s_->Record(DeviceCall::Unacquire);
        s_->acquiredByCall = false;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override {
        ++s_->stateReads;
        s_->stateSize = size;
        if (HRESULT lost = Acquisition(); FAILED(lost)) return lost;
        if (FAILED(s_->getDeviceState)) return s_->getDeviceState;
        if (size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
        DIJOYSTATE out = s_->state;
        LONG* axes[8] = {&out.lX, &out.lY, &out.lZ, &out.lRx, &out.lRy, &out.lRz, &out.rglSlider[0],
                         &out.rglSlider[1]};
        for (int i = 0; i < 8 && i < s_->axisObjects; ++i)
            if (!s_->rangeSet[i]) *axes[i] = MulDiv(*axes[i] + 255, 65535, 510);
        std::memcpy(data, &out, sizeof(DIJOYSTATE));
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
        s_->dataFormat = format;
        return s_->setDataFormat;
    }
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE event) override {
        s_->Record(event ? DeviceCall::SetEvent : DeviceCall::ClearEvent);
        if (!s_->notifies) return E_NOTIMPL;
        if (s_->acquiredByCall) return DIERR_ACQUIRED;
        s_->notifyEvent = event;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
        s_->cooperativeWindow = window;
        s_->cooperativeFlags = flags;
        return s_->setCooperativeLevel;
    }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOW, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Poll() override {
        ++s_->pollCalls;
        if (HRESULT lost = Acquisition(); FAILED(lost)) return lost;
        return s_->poll;
    }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) override { return E_NOTIMPL; }

private:
    HRESULT Acquisition() {
        if (s_->unplugged && s_->acquired) {
            s_->acquired = false;
            return DIERR_INPUTLOST;
        }
        return s_->acquired ? DI_OK : DIERR_NOTACQUIRED;
    }
    DeviceScript* s_;
};

class FakeDirectInput final : public IDirectInput8W {
public:
    explicit FakeDirectInput(FakeWorld* w) : w_(w) { ++w_->directInputRefs; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++w_->directInputRefs; }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = --w_->directInputRefs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN) override {
        *out = nullptr;
        for (FakeController& c : w_->controllers) {
            if (!IsEqualGUID(c.instance.guidInstance, instance)) continue;
            if (FAILED(c.createDevice)) return c.createDevice;
            *out = new FakeDevice(&c.script);
            return DI_OK;
        }
        return DIERR_DEVICENOTREG;
    }
    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref,
                                          DWORD flags) override {
        if (type != DI8DEVCLASS_GAMECTRL || flags != DIEDFL_ALLDEVICES) return DIERR_INVALIDPARAM;
        for (FakeController& c : w_->controllers)
            if (callback(&c.instance, ref) == DIENUM_STOP) break;
        return w_->enumResult;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCWSTR, LPGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW, LPVOID,
                                                     DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD,
                                               LPVOID) override {
        return E_NOTIMPL;
    }

private:
    FakeWorld* w_;
};

HRESULT WINAPI FakeCreate(HINSTANCE, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN) {
    *out = nullptr;
    g_world->createVersion = version;
    if (FAILED(g_world->createResult)) return g_world->createResult;
    if (!IsEqualIID(iid, IID_IDirectInput8W)) return E_NOINTERFACE;
    *out = static_cast<IDirectInput8W*>(new FakeDirectInput(g_world));
    return DI_OK;
}

DWORD WINAPI FakeGetState(DWORD user, XINPUT_STATE* state) {
    if (user >= 4) return ERROR_BAD_ARGUMENTS;
    FakeXInputPad& pad = g_world->pads[user];
    ++pad.stateReads;
    if (pad.stateResult != ERROR_SUCCESS) return pad.stateResult;
    *state = pad.state;
    // Only the extended call reports the guide button.
    state->Gamepad.wButtons &= ~0x0400;
    return ERROR_SUCCESS;
}

DWORD WINAPI FakeGetStateEx(DWORD user, XINPUT_STATE* state) {
    if (user >= 4) return ERROR_BAD_ARGUMENTS;
    ++g_world->extendedReads;
    FakeXInputPad& pad = g_world->pads[user];
    ++pad.stateReads;
    if (pad.stateResult != ERROR_SUCCESS) return pad.stateResult;
    *state = pad.state;
    return ERROR_SUCCESS;
}

DWORD WINAPI FakeGetCapabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES* caps) {
    if (user >= 4 || flags != XINPUT_FLAG_GAMEPAD) return ERROR_BAD_ARGUMENTS;
    FakeXInputPad& pad = g_world->pads[user];
    ++pad.capabilityQueries;
    g_world->capabilityUsers.push_back(user);
    DWORD result = pad.capabilitiesResult;
    if (!g_world->capabilityAnswers.empty()) {
        result = g_world->capabilityAnswers.front();
        g_world->capabilityAnswers.erase(g_world->capabilityAnswers.begin());
    }
    if (result == ERROR_SUCCESS) {
        std::memset(caps, 0, sizeof(*caps));
        caps->Type = XINPUT_DEVTYPE_GAMEPAD;
    }
    return result;
}

bool FakeLoadXInput(XInputLibrary& library) {
    library.Free();
    if (!g_world->xinputLoads) return false;
    XInputTable table;
    table.getState = &FakeGetState;
    table.getCapabilities = &FakeGetCapabilities;
    table.getStateEx = g_world->extendedGetState ? &FakeGetStateEx : nullptr;
    library.Adopt(nullptr, table);
    return true;
}

bool FakeIsXInputDevice(const GUID& product) {
    ++g_world->wmiQueries;
    for (const GUID& g : g_world->wmiXInputProducts)
        if (IsEqualGUID(g, product)) return true;
    return false;
}

DWORD WINAPI FakeClock() { return g_world->now; }

DWORD WINAPI FakeWait(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask) {
    ++g_world->waits;
    g_world->lastWaitMs = ms;
    g_world->lastWaitCount = count;
    g_world->lastWakeMask = wakeMask;
    if (!g_world->instantWait) return MsgWaitForMultipleObjects(count, handles, waitAll, ms, wakeMask);
    if (count == 0) return WAIT_TIMEOUT;
    const DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
    return r < WAIT_OBJECT_0 + count ? r : WAIT_TIMEOUT;
}

std::wstring FakeSettingsPath() { return g_world->settingsPath; }
}  // namespace

void DeviceScript::Changed() {
    if (notifyEvent) SetEvent(notifyEvent);
}

int DeviceScript::FirstCall(DeviceCall call) const {
    for (int i = 0; i < callCount && i < kCallLog; ++i)
        if (calls[i] == call) return i;
    return -1;
}

void DeviceScript::Centre() {
    std::memset(&state, 0, sizeof(state));
    for (DWORD& pov : state.rgdwPOV) pov = 0xFFFFFFFF;
}

GUID MakeGuid(DWORD data1, WORD salt) {
    GUID g;
    CoCreateGuid(&g);  // unique per run, so settings-file keys never collide
    g.Data1 = data1;
    g.Data2 = salt;
    return g;
}

FakeWorld::FakeWorld() {
    g_world = this;
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"orv", 0, file);
    settingsPath = file;
    controllers.reserve(16);  // scripts are referred to by address
}

FakeWorld::~FakeWorld() {
    DeleteFileW(settingsPath.c_str());
    g_world = nullptr;
}

FakeWorld* FakeWorld::Current() { return g_world; }

FakeController& FakeWorld::AddController(const wchar_t* name, DWORD productData1) {
    FakeController c;
    c.instance.dwSize = sizeof(DIDEVICEINSTANCEW);
    c.instance.guidInstance = MakeGuid(0x1000 + static_cast<DWORD>(controllers.size()), 1);
    c.instance.guidProduct = MakeGuid(productData1, static_cast<WORD>(controllers.size()));
    c.instance.dwDevType = DI8DEVTYPE_GAMEPAD;
    wcsncpy(c.instance.tszProductName, name, MAX_PATH - 1);
    controllers.push_back(c);
    return controllers.back();
}

JoySystem FakeWorld::System() const {
    JoySystem s;
    s.directInput8Create = &FakeCreate;
    s.loadXInput = &FakeLoadXInput;
    s.isXInputDevice = &FakeIsXInputDevice;
    s.clock = &FakeClock;
    s.waitForChange = &FakeWait;
    s.settingsPath = &FakeSettingsPath;
    return s;
}
