#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/BaseLocker.h"
#include "frame/ImplMsgWindow.h"
#include "input/ComRef.h"
#include "input/JoyDevice.h"
#include "input/JoySystem.h"
#include "input/Normalise.h"
#include "input/XInputTable.h"

// The joystick front end: loads XInput, enumerates the game controllers
// through DirectInput, opens them for background, non-exclusive reading and
// polls them on a grid (15 ms, or the host's period) on its hidden window's
// pump thread, raising up to five input events per joystick and poll.
//
// A DirectInput device that accepts change notification sets its event
// when its state changes, and the pump polls every joystick at once, the
// grid's deadline staying where it was (so XInput pads are read a little
// more often while such a device moves). While every opened joystick
// notifies, the grid keeps its 15 ms step whatever the host's period: the
// events bring the changes, and the grid still carries the held and ramping
// presses' repeats, the averages and the pump's per-pass looks. Any joystick
// that cannot notify (an XInput pad, a refusal) puts the grid on the host's
// period.
//
// Joysticks are addressed by the host's index: the position of the device
// in the enumerated list. A device that did not open has no joystick, and
// operations on it are rejected.
class BaseJoyInput {
public:
    // The default and longest poll period; the host may choose down to 1 ms.
    static constexpr uint32_t kPollPeriodMs = 15;
    static constexpr uint32_t kMinPollPeriodMs = 1;
    // A held button or hat is reported again after this long.
    static constexpr uint32_t kRepeatMs = 250;
    // A controller whose reads fail longer than this has let go of
    // everything; a shorter failure is a glitch and changes nothing.
    static constexpr uint32_t kReadGraceMs = 250;
    // Change events the pump waits on; devices beyond them go on the grid.
    static constexpr DWORD kMaxChangeEvents = MAXIMUM_WAIT_OBJECTS - 1;

    explicit BaseJoyInput(const JoySystem& system = JoySystem::Default());
    virtual ~BaseJoyInput();
    BaseJoyInput(const BaseJoyInput&) = delete;
    BaseJoyInput& operator=(const BaseJoyInput&) = delete;

    // Virtual slots. The events run on the pump thread, without `lock`.
    virtual void Trace(const wchar_t* text);
    virtual void OnXYZRot(int32_t reserved, int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx,
                          int32_t ry, int32_t rz, int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx,
                          int32_t avgRy, int32_t avgRz);
    virtual void OnPair(int32_t reserved, int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        int32_t angle0, int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1,
                        int32_t length1);
    virtual void OnSliderTrigger(int32_t reserved, int32_t joyId, int32_t slider0, int32_t slider1,
                                 int32_t average0, int32_t average1);
    virtual void OnPov(int32_t reserved, int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3,
                       int32_t press0, int32_t press1, int32_t press2, int32_t press3);
    // `states` (32 bytes) and `presses` (32 values) are valid only during the call.
    virtual void OnButton(int32_t reserved, int32_t joyId, uint32_t heldMask, const uint8_t* states,
                          const int32_t* presses);
    // Every WM_DEVICECHANGE of the hidden window, on the thread that started.
    virtual void OnDeviceChange(WPARAM wParam, LPARAM lParam);
    // The pump thread's idle call: polls at most once per step of the grid.
    virtual void Tick();
    // The grid's step, kMinPollPeriodMs..kPollPeriodMs; false (nothing
    // changes) outside. Kept across Stop and Start; a running poll takes it
    // from its next step on.
    bool SetPollPeriod(uint32_t ms);
    uint32_t PollPeriod();

    // The window belongs to the thread that calls Start; Stop may run on any.
    bool Start();
    void Stop();
    bool IsRunning();

    int GetDeviceCount();
    // Product name and product GUID text of an enumerated device; the two
    // bytes as well where asked for.
    bool GetDeviceInfo(int index, std::wstring& productName, std::wstring& productGuid,
                       uint8_t* attached = nullptr, uint8_t* isXInput = nullptr);

    // Per-joystick settings; 1 done, 0 rejected.
    uint8_t SetJoyLimits(int index, int32_t joyId, int32_t deadZone, int32_t saturation, int32_t scale,
                         int32_t rotation0, int32_t rotation1);
    uint8_t SetInputParams(int32_t stickDeadZone, int32_t rightStickDeadZone, int32_t zDeadZone,
                           int32_t axisSaturation, int32_t multiplier, int32_t rampStart, int32_t rampTime);
    uint8_t SetInputSource(int index, uint32_t logicalSlot, uint32_t sourceSlot);
    uint8_t ResetInputSources(int index);
    uint8_t SetPairSources(int index, uint32_t pair, uint32_t xSource, uint32_t ySource);
    uint8_t ResetPairSources(int index);
    // Whether some opened joystick the mapping takes (ID -1..3) has a
    // nonzero scale: without one every axis value stays 0.
    bool AnyMappedScale();

protected:
    // One poll over every joystick; called with `lock` held.
    void PollDevices();

    // Read-only views for owners and tests, taken under `lock`.
    template <class Fn>
    auto WithJoystick(int index, Fn fn) {
        LockGuard guard(lock);
        return fn(JoystickAt(index));
    }

private:
    friend class ImplMsgWindow<BaseJoyInput>;

    bool OpenDevices();
    void OpenEntry(JoyDeviceInfo& info, int n, int& nextXIndex);
    void CloseDevices();
    // Gives a DirectInput joystick its change event, before it is acquired.
    void AskForNotification(JoyDevice& joy, int n);
    // The wait list and the grid's step, from the opened joysticks.
    void CollectChangeEvents();
    void ResetState();
    JoyDevice* JoystickAt(int index);
    // Formatted trace hook of the discovery steps: deliberately silent.
    void TraceFormat(const wchar_t* /*format*/, ...) const {}
    // A failure worth knowing about: to Trace and to the library's log.
    void TraceFailure(const wchar_t* format, ...);
    // What the axis enumeration configures, and for the failure traces.
    struct AxisSetup {
        BaseJoyInput* self;
        IDirectInputDevice8W* device;
        int n;
        const wchar_t* name;
    };

    bool ReadDirectInput(JoyDevice& joy, const RampClock& ramp);
    bool ReadXInput(JoyDevice& joy, const RampClock& ramp);
    void PollJoystick(JoyDevice& joy, uint32_t now, uint32_t elapsed);

    static BOOL CALLBACK EnumDeviceCallback(const DIDEVICEINSTANCEW* instance, void* context);
    static BOOL CALLBACK EnumAxisCallback(const DIDEVICEOBJECTINSTANCEW* object, void* context);

    JoySystem system_;
    ComRef<IDirectInput8W> directInput;
    ImplMsgWindow<BaseJoyInput> window;
    XInputLibrary xinput;
    uint8_t running = 0;
    uint8_t found = 0;
    uint32_t lastPollTime = 0;
    uint32_t pollDeadline = 0;
    uint32_t pollPeriodMs = kPollPeriodMs;  // not reset by Stop: the host's choice
    // The joysticks' change events (owned by their records) and whether
    // every opened joystick has one; rebuilt when the joysticks open and
    // close. The pump copies them under `lock` before it waits.
    HANDLE changeEvents[kMaxChangeEvents] = {};
    DWORD changeEventCount = 0;
    uint8_t allNotify = 0;
    InputParams params{};
    HINSTANCE instance = nullptr;
    // Guards every field above and both lists. Its own: taken by the host's
    // settings calls (after OrvMain's lock) and by the poll, and released
    // around every event, so no handler ever runs inside it.
    BaseLocker lock;
    std::vector<JoyDeviceInfo> devices;
    std::vector<JoyDevice> joysticks;
    std::wstring settingsPath_;
};
