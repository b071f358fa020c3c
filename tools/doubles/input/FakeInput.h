#pragma once
// Scripted stand-ins for the controller hardware: DirectInput devices and
// their factory, the XInput library, the WMI product check and the clock.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <xinput.h>

#include <atomic>
#include <string>
#include <vector>

#include "input/JoySystem.h"

// The calls of a device's life the order of which matters.
enum class DeviceCall : uint8_t { SetEvent, ClearEvent, Acquire, Unacquire, Release };

// What one scripted DirectInput device answers, and what it was asked.
struct DeviceScript {
    HRESULT setDataFormat = DI_OK;
    HRESULT setCooperativeLevel = DI_OK;
    HRESULT getCapabilities = DI_OK;
    HRESULT enumObjects = DI_OK;
    HRESULT poll = DI_OK;
    HRESULT getDeviceState = DI_OK;
    // Acquire answers "input lost" this many times, then DI_OK.
    int acquireLost = 0;
    // A pad that drops out: the next read answers "input lost" and leaves it
    // unacquired; Acquire answers "unplugged" while it is away. Once back it
    // reads "not acquired" until it is acquired again.
    bool unplugged = false;
    bool acquired = true;
    int axisObjects = 3;          // axes handed to the enumeration callback
    int failPropertyAt = -1;      // the n-th SetProperty call fails
    int refuseAxis = -1;          // every property of this axis is refused
    // Axes whose range was set. An enumerated axis without one reads in
    // DirectInput's default range 0..65535 (the state is scripted in
    // -255..255), as a real device does.
    bool rangeSet[8] = {};
    DIJOYSTATE state{};
    // Whether SetEventNotification takes a handle (E_NOTIMPL otherwise, as a
    // device without notification answers), and the one it holds.
    bool notifies = false;
    HANDLE notifyEvent = nullptr;
    // Acquired through Acquire and not unacquired since: DirectInput then
    // refuses a new event.
    bool acquiredByCall = false;
    // The first kCallLog calls of SetEventNotification, Acquire, Unacquire
    // and the last Release, in order; fixed, as polls re-acquire.
    static constexpr int kCallLog = 64;
    DeviceCall calls[kCallLog] = {};
    int callCount = 0;

    struct Property {
        const GUID* which;
        DWORD object;
        DWORD how;
        LONG min, max;  // range
        DWORD data;     // dead zone, saturation
    };
    std::vector<Property> properties;
    const DIDATAFORMAT* dataFormat = nullptr;
    HWND cooperativeWindow = reinterpret_cast<HWND>(1);
    DWORD cooperativeFlags = 0;
    int acquireCalls = 0;
    int unacquireCalls = 0;
    int pollCalls = 0;
    int stateReads = 0;
    DWORD stateSize = 0;
    LONG refs = 0;  // live references handed out
    bool created = false;

    DeviceScript() { Centre(); }
    void Centre();
    // The script changed `state`: the device sets its event, as a real one
    // does on a change.
    void Changed();
    void Record(DeviceCall call) {
        if (callCount < kCallLog) calls[callCount] = call;
        ++callCount;
    }
    // Position of the first `call` in the log, or -1.
    int FirstCall(DeviceCall call) const;
};

// One controller the fake DirectInput enumerates.
struct FakeController {
    DIDEVICEINSTANCEW instance{};
    HRESULT createDevice = DI_OK;
    DeviceScript script;
};

// The state the XInput fake answers per user index.
struct FakeXInputPad {
    DWORD capabilitiesResult = ERROR_DEVICE_NOT_CONNECTED;
    DWORD stateResult = ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_STATE state{};
    int capabilityQueries = 0;
    int stateReads = 0;
};

// Everything a test scripts. One at a time: the seams are plain functions.
struct FakeWorld {
    std::vector<FakeController> controllers;
    HRESULT createResult = DI_OK;
    HRESULT enumResult = DI_OK;
    DWORD createVersion = 0;
    bool xinputLoads = true;
    bool extendedGetState = true;  // ordinal 100 resolved
    int extendedReads = 0;
    FakeXInputPad pads[4];
    // When not empty, capability queries are answered from here in order,
    // whatever the user index; every queried index is kept.
    std::vector<DWORD> capabilityAnswers;
    std::vector<DWORD> capabilityUsers;
    std::vector<GUID> wmiXInputProducts;  // products WMI recognises
    int wmiQueries = 0;
    std::atomic<DWORD> now{1000};  // also read by the pump thread
    // The pump's wait for change events: the real wait, or (instantWait) one
    // that returns at once, reporting the first signalled event or a time-out,
    // so a test drives it without real time. What the last wait was asked.
    bool instantWait = false;
    std::atomic<int> waits{0};
    std::atomic<DWORD> lastWaitMs{0};
    std::atomic<DWORD> lastWaitCount{0};
    std::atomic<DWORD> lastWakeMask{0};
    std::wstring settingsPath;
    LONG directInputRefs = 0;

    FakeWorld();
    ~FakeWorld();
    FakeController& AddController(const wchar_t* name, DWORD productData1);
    JoySystem System() const;
    static FakeWorld* Current();
};

GUID MakeGuid(DWORD data1, WORD salt);
