#include "input/BaseJoyInput.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>

#include "input/XInputCache.h"
#include "log/BaseLog.h"
#include "log/EngineLog.h"
#include "log/LibraryLog.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Acquire keeps answering "input lost" while a device is being re-plugged;
// a device that never settles is left unacquired rather than spun on.
constexpr int kAcquireAttempts = 16;

std::wstring ProductName(const DIDEVICEINSTANCEW& instance) {
    return std::wstring(instance.tszProductName, wcsnlen(instance.tszProductName, MAX_PATH));
}
}  // namespace

BaseJoyInput::BaseJoyInput(const JoySystem& system) : system_(system), window(this) { ResetState(); }

BaseJoyInput::~BaseJoyInput() { Stop(); }

void BaseJoyInput::Trace(const wchar_t* text) { OutputDebugStringW(text); }
void BaseJoyInput::OnXYZRot(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t, int32_t, int32_t, int32_t) {}
void BaseJoyInput::OnPair(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t) {}
void BaseJoyInput::OnSliderTrigger(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void BaseJoyInput::OnPov(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void BaseJoyInput::OnButton(int32_t, int32_t, uint32_t, const uint8_t*, const int32_t*) {}
void BaseJoyInput::OnDeviceChange(WPARAM, LPARAM) {}

void BaseJoyInput::ResetState() {
    running = 0;
    directInput.Reset();
    instance = nullptr;
    devices.clear();
    joysticks.clear();
    changeEventCount = 0;
    allNotify = 0;
    pollDeadline = 0;
    params.stickDeadZone = 0;
    params.rightStickDeadZone = 0;
    params.zDeadZone = 0;
    params.axisSaturation = 100;
    params.rampTime = 0;
}

bool BaseJoyInput::IsRunning() {
    LockGuard guard(lock);
    return running != 0;
}

bool BaseJoyInput::SetPollPeriod(uint32_t ms) {
    if (ms < kMinPollPeriodMs || ms > kPollPeriodMs) return false;
    LockGuard guard(lock);
    pollPeriodMs = ms;
    return true;
}

uint32_t BaseJoyInput::PollPeriod() {
    LockGuard guard(lock);
    return pollPeriodMs;
}

bool BaseJoyInput::Start() {
    {
        LockGuard guard(lock);
        if (running) return true;
    }
    bool ok = false;
    do {
        HINSTANCE host = GetModuleHandleW(nullptr);
        if (!host) break;
        {
            LockGuard guard(lock);
            instance = host;
            if (!system_.loadXInput(xinput)) break;
        }
        if (!OpenDevices()) break;
        {
            LockGuard guard(lock);
            pollDeadline = system_.clock();
        }
        if (!window.Create(host)) break;
        LockGuard guard(lock);
        running = 1;
        ok = true;
    } while (false);
    if (!ok) Stop();
    return ok;
}

void BaseJoyInput::Stop() {
    bool wasRunning;
    {
        LockGuard guard(lock);
        wasRunning = running != 0;
        running = 0;
    }
    // Without the lock: the pump thread needs it to finish a poll. Also
    // after a start that failed once the window existed.
    if (wasRunning || window.Window()) window.Destroy();
    CloseDevices();
    LockGuard guard(lock);
    xinput.Free();
    ResetState();
}

bool BaseJoyInput::OpenDevices() {
    LockGuard guard(lock);
    settingsPath_ = system_.settingsPath();
    void* created = nullptr;
    HRESULT hr = system_.directInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8W, &created, nullptr);
    if (FAILED(hr) || !created) {
        EngineLog(L"controllers none why=\"DirectInput8Create failed (0x%08lX)\"", static_cast<unsigned long>(hr));
        return false;
    }
    directInput.Reset(static_cast<IDirectInput8W*>(created));
    found = 0;
    hr = directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, &BaseJoyInput::EnumDeviceCallback, this, DIEDFL_ALLDEVICES);
    if (FAILED(hr)) {
        EngineLog(L"controllers none why=\"EnumDevices failed (0x%08lX)\"", static_cast<unsigned long>(hr));
        return false;
    }
    if (found) {
        joysticks.reserve(devices.size());
        int nextXIndex = 0;
        for (size_t n = 0; n < devices.size(); ++n) OpenEntry(devices[n], static_cast<int>(n), nextXIndex);
    }
    CollectChangeEvents();
    for (JoyDevice& joy : joysticks) {
        if (!joy.device || SUCCEEDED(joy.device->Poll())) continue;
        for (int i = 0; i < kAcquireAttempts && joy.device->Acquire() == DIERR_INPUTLOST; ++i) {
        }
    }
    lastPollTime = system_.clock();
    return true;
}

void BaseJoyInput::OpenEntry(JoyDeviceInfo& info, int n, int& nextXIndex) {
    const wchar_t* name = info.instance.tszProductName;
    IDirectInputDevice8W* device = info.device.Get();
    TraceFormat(L"DI%d: %s ok\r\n", n, name);
    const std::wstring guid = GuidText(info.instance.guidProduct);
    const wchar_t* xinputText = info.isXInput ? L"1" : L"0";
    const wchar_t* failedCall = nullptr;
    HRESULT hr = device->SetDataFormat(&c_dfDIJoystick);
    if (FAILED(hr)) {
        failedCall = L"SetDataFormat";
    } else if (FAILED(hr = device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) {
        failedCall = L"SetCooperativeLevel";
    } else {
        info.caps.dwSize = sizeof(DIDEVCAPS);
        AxisSetup setup{this, device, n, name};
        if (FAILED(hr = device->GetCapabilities(&info.caps))) failedCall = L"GetCapabilities";
        else if (FAILED(hr = device->EnumObjects(&BaseJoyInput::EnumAxisCallback, &setup, DIDFT_AXIS)))
            failedCall = L"EnumObjects";
    }
    if (failedCall) {
        EngineLog(L"controller found index=%d name=\"%s\" guid=%s xinput=%s opened=0 why=\"%s failed (0x%08lX)\"", n,
                  name, guid.c_str(), xinputText, failedCall, static_cast<unsigned long>(hr));
        info.device.Reset();
        return;
    }
    JoyDevice joy;
    joy.deadZone = 1;
    joy.saturation = 99;
    // Pair 0 reads the left stick (X, Y), pair 1 the right stick (Rx, Ry).
    joy.pairSources[0] = 0;
    joy.pairSources[2] = 2;
    joy.pairSources[1] = 6;
    joy.pairSources[3] = 8;
    if (info.isXInput && nextXIndex < XUSER_MAX_COUNT) {
        const XInputTable& x = xinput.Table();
        if (x.getCapabilities && x.getCapabilities(nextXIndex, XINPUT_FLAG_GAMEPAD, &info.xcaps) == ERROR_SUCCESS) {
            TraceFormat(L"XI%d: %s ok\r\n", nextXIndex, name);
            joy.xIndex = nextXIndex++;
        } else {
            // The next XInput entry tries the same user index.
            TraceFormat(L"XI%d: XInput %s is not connected\r\n", nextXIndex, name);
        }
    }
    if (joy.xIndex >= 0)
        EngineLog(L"controller found index=%d name=\"%s\" guid=%s xinput=%s opened=1 xuser=%d", n, name, guid.c_str(),
                  xinputText, joy.xIndex);
    else
        EngineLog(L"controller found index=%d name=\"%s\" guid=%s xinput=%s opened=1%s", n, name, guid.c_str(),
                  xinputText, info.isXInput ? L" xuser=none" : L"");
    joy.device = std::move(info.device);
    if (joy.xIndex < 0) AskForNotification(joy, n);
    info.joystick = static_cast<int>(joysticks.size());
    joysticks.push_back(std::move(joy));
}

void BaseJoyInput::AskForNotification(JoyDevice& joy, int n) {
    DWORD given = 0;
    for (const JoyDevice& other : joysticks)
        if (other.changed) ++given;
    if (given >= kMaxChangeEvents) return;
    UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event) return;
    // DirectInput takes the event only while the device is unacquired, which
    // it still is here. A refusal (DIERR_UNSUPPORTED, E_NOTIMPL, anything)
    // leaves the device on the grid.
    const HRESULT hr = joy.device->SetEventNotification(event.Get());
    if (FAILED(hr)) {
        TraceFormat(L"DI%d: no change notification (0x%08lX)\r\n", n, static_cast<unsigned long>(hr));
        return;
    }
    joy.changed = std::move(event);
}

void BaseJoyInput::CollectChangeEvents() {
    changeEventCount = 0;
    allNotify = 1;
    for (const JoyDevice& joy : joysticks) {
        if (joy.changed)
            changeEvents[changeEventCount++] = joy.changed.Get();
        else
            allNotify = 0;
    }
}

BOOL CALLBACK BaseJoyInput::EnumDeviceCallback(const DIDEVICEINSTANCEW* instance, void* context) {
    auto* self = static_cast<BaseJoyInput*>(context);
    if (!instance || !self) return DIENUM_CONTINUE;
    IDirectInputDevice8W* created = nullptr;
    const HRESULT hr = self->directInput->CreateDevice(instance->guidInstance, &created, nullptr);
    if (FAILED(hr) || !created) {
        EngineLog(L"controller skipped name=\"%s\" why=\"CreateDevice failed (0x%08lX)\"",
                  ProductName(*instance).c_str(), static_cast<unsigned long>(hr));
        return DIENUM_CONTINUE;
    }
    ComRef<IDirectInputDevice8W> device(created);
    // Nothing may be thrown through DirectInput's enumeration.
    try {
        JoyDeviceInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof(info));
        info.instance = *instance;
        info.device = std::move(device);
        info.attached = 1;
        info.joystick = -1;
        std::wstring key = GuidText(instance->guidProduct);
        int cached = ReadXInputFlag(self->settingsPath_, key);
        if (cached != -1) {
            info.isXInput = cached != 0;
        } else {
            info.isXInput = self->system_.isXInputDevice(instance->guidProduct);
            WriteXInputFlag(self->settingsPath_, key, info.isXInput != 0);
        }
        self->devices.push_back(std::move(info));
        self->found = 1;
    } catch (const std::bad_alloc&) {
    }
    return DIENUM_CONTINUE;
}

BOOL CALLBACK BaseJoyInput::EnumAxisCallback(const DIDEVICEOBJECTINSTANCEW* object, void* context) {
    auto* setup = static_cast<AxisSetup*>(context);
    if (!object || !setup) return DIENUM_STOP;
    IDirectInputDevice8W* device = setup->device;
    const unsigned axis = DIDFT_GETINSTANCE(object->dwType);
    // Every property of every axis is tried: an axis left in the default
    // range reads as deflected for ever, so one refusal must not end the
    // enumeration for the axes after it.
    auto check = [&](HRESULT hr, const wchar_t* property) {
        if (FAILED(hr))
            setup->self->TraceFailure(L"DI%d: %s axis %u: SetProperty(%s) failed (0x%08lX)\r\n", setup->n,
                                      setup->name, axis, property, static_cast<unsigned long>(hr));
    };
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = -255;
    range.lMax = 255;
    check(device->SetProperty(DIPROP_RANGE, &range.diph), L"DIPROP_RANGE");
    DIPROPDWORD value{};
    value.diph.dwSize = sizeof(DIPROPDWORD);
    value.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    value.diph.dwObj = object->dwType;
    value.diph.dwHow = DIPH_BYID;
    value.dwData = 0;
    check(device->SetProperty(DIPROP_DEADZONE, &value.diph), L"DIPROP_DEADZONE");
    value.dwData = 10000;
    check(device->SetProperty(DIPROP_SATURATION, &value.diph), L"DIPROP_SATURATION");
    return DIENUM_CONTINUE;
}

void BaseJoyInput::TraceFailure(const wchar_t* format, ...) {
    wchar_t text[512];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(text, sizeof(text) / sizeof(text[0]) - 1, format, args);
    va_end(args);
    text[n < 0 ? sizeof(text) / sizeof(text[0]) - 1 : n] = L'\0';
    Trace(text);
    // The log is where a user's report finds it.
    if (BaseLog* log = LibraryLog()) log->Write(L"%s", text);
}

void BaseJoyInput::CloseDevices() {
    LockGuard guard(lock);
    // The pump has stopped (Stop ends it first); nothing waits on these now.
    changeEventCount = 0;
    allNotify = 0;
    for (JoyDevice& joy : joysticks) {
        if (!joy.device) continue;
        joy.device->Unacquire();
        // Taken back before the device goes and the event is closed, so the
        // device never sets a closed (or reused) handle.
        if (joy.changed) joy.device->SetEventNotification(nullptr);
        joy.device.Reset();
        joy.changed.Reset();
    }
    joysticks.clear();
    devices.clear();  // releases devices that never opened
    directInput.Reset();
}

int BaseJoyInput::GetDeviceCount() {
    LockGuard guard(lock);
    return static_cast<int>(devices.size());
}

bool BaseJoyInput::GetDeviceInfo(int index, std::wstring& productName, std::wstring& productGuid,
                                 uint8_t* attached, uint8_t* isXInput) {
    LockGuard guard(lock);
    if (index < 0 || static_cast<size_t>(index) >= devices.size()) return false;
    const JoyDeviceInfo& info = devices[index];
    productName = ProductName(info.instance);
    productGuid = GuidText(info.instance.guidProduct);
    if (attached) *attached = info.attached;
    if (isXInput) *isXInput = info.isXInput;
    return true;
}

JoyDevice* BaseJoyInput::JoystickAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= devices.size()) return nullptr;
    int j = devices[index].joystick;
    if (j < 0 || static_cast<size_t>(j) >= joysticks.size()) return nullptr;
    return &joysticks[j];
}

bool BaseJoyInput::AnyMappedScale() {
    LockGuard guard(lock);
    for (const JoyDevice& joy : joysticks)
        if (joy.scale != 0 && joy.joyId >= -1 && joy.joyId <= 3) return true;
    return false;
}

uint8_t BaseJoyInput::SetJoyLimits(int index, int32_t joyId, int32_t deadZone, int32_t saturation, int32_t scale,
                                   int32_t rotation0, int32_t rotation1) {
    LockGuard guard(lock);
    JoyDevice* joy = JoystickAt(index);
    if (!joy) return 0;
    joy->joyId = joyId;
    joy->deadZone = deadZone;
    joy->saturation = saturation;
    joy->scale = scale;
    const int32_t degrees[2] = {rotation0, rotation1};
    for (int r = 0; r < 2; ++r) {
        double theta = -(degrees[r] / 360.0) * 2.0 * kPi;
        joy->rotation[2 * r] = std::cos(theta);
        joy->rotation[2 * r + 1] = std::sin(theta);
    }
    return 1;
}

uint8_t BaseJoyInput::SetInputParams(int32_t stickDeadZone, int32_t rightStickDeadZone, int32_t zDeadZone,
                                     int32_t axisSaturation, int32_t multiplier, int32_t rampStart,
                                     int32_t rampTime) {
    LockGuard guard(lock);
    params = InputParams{stickDeadZone, rightStickDeadZone, zDeadZone, axisSaturation, multiplier, rampStart,
                         rampTime};
    return 1;
}

uint8_t BaseJoyInput::SetInputSource(int index, uint32_t logicalSlot, uint32_t sourceSlot) {
    LockGuard guard(lock);
    JoyDevice* joy = JoystickAt(index);
    if (!joy || logicalSlot >= slot::kCount || sourceSlot >= slot::kCount) return 0;
    joy->sourceMap[logicalSlot] = static_cast<int32_t>(sourceSlot);
    return 1;
}

uint8_t BaseJoyInput::ResetInputSources(int index) {
    LockGuard guard(lock);
    JoyDevice* joy = JoystickAt(index);
    if (!joy) return 0;
    joy->ResetSourceMap();
    return 1;
}

uint8_t BaseJoyInput::SetPairSources(int index, uint32_t pair, uint32_t xSource, uint32_t ySource) {
    LockGuard guard(lock);
    JoyDevice* joy = JoystickAt(index);
    if (!joy || pair > 1 || xSource >= slot::kCount || ySource >= slot::kCount) return 0;
    joy->pairSources[pair] = static_cast<int32_t>(xSource);
    joy->pairSources[2 + pair] = static_cast<int32_t>(ySource);
    return 1;
}

uint8_t BaseJoyInput::ResetPairSources(int index) {
    LockGuard guard(lock);
    JoyDevice* joy = JoystickAt(index);
    if (!joy) return 0;
    joy->pairSources[0] = slot::kDefaultPair0X;
    joy->pairSources[2] = slot::kDefaultPair0Y;
    joy->pairSources[1] = slot::kDefaultPair1X;  // pair 1's y source stays
    return 1;
}
