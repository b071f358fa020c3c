#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <xinput.h>

#include <cstdint>

#include "frame/UniqueHandle.h"
#include "input/ComRef.h"
#include "input/EventValues.h"
#include "input/SlotLayout.h"

// The seven profile-wide input parameters, in the order they are set.
struct InputParams {
    int32_t stickDeadZone;       // percent, logical X and Y
    int32_t rightStickDeadZone;  // percent, logical Rx and Ry
    int32_t zDeadZone;           // percent, logical Z and Rz
    int32_t axisSaturation;      // percent, those six axes
    int32_t multiplier;          // percent, with each joystick's scale
    int32_t rampStart;           // percent, first value of a press
    int32_t rampTime;            // ms to climb to full; 0: full at once
};

// One controller DirectInput enumerated and could create a device for.
struct JoyDeviceInfo {
    DIDEVICEINSTANCEW instance;
    // Owned until a joystick is opened from it, which then takes it over.
    ComRef<IDirectInputDevice8W> device;
    DIDEVCAPS caps;
    XINPUT_CAPABILITIES xcaps;
    uint8_t attached;
    uint8_t isXInput;
    int joystick;  // position of the joystick opened from it, or -1
};

// Per-joystick state of one opened controller, kept from poll to poll.
struct JoyDevice {
    // Auto-reset event the DirectInput device sets when its state changes;
    // null when it is read through XInput or refused notification. Declared
    // before `device`, so a record destroyed whole releases the device first.
    UniqueHandle changed;
    ComRef<IDirectInputDevice8W> device;
    int32_t joyId = -1;
    int32_t xIndex = -1;  // XInput user index 0..3; -1: read through DirectInput
    int32_t deadZone = 0;
    int32_t saturation = 0;
    int32_t scale = 0;
    double rotation[4] = {};  // cos, sin of stick rotation 0; cos, sin of rotation 1
    uint32_t buttonMask = 0;
    uint8_t hatDirs[4] = {};  // hatdir bits
    int32_t hatValues[4] = {};
    uint32_t hatTimes[4] = {};
    int32_t hatPrev[4] = {};
    int32_t axisPrev[8] = {};
    int32_t axes[8] = {};
    // Samples weighted by their share of kRampStepMs (one per poll on the
    // 15 ms grid, at most one for a stall), so the averages do not depend on
    // the poll period; the remainder, in value-milliseconds, carries what
    // the division left.
    int32_t axisSum[8] = {};
    int32_t axisSumRest[8] = {};
    uint16_t axisWindow[8] = {};
    int32_t axisAvg[8] = {};
    int32_t pairPrev[4] = {};  // x0, y0, x1, y1 as last limited
    int32_t pairs[4] = {};     // x0, y0, x1, y1 of the last poll that computed them
    int32_t pairAngle[2] = {};
    int32_t pairLength[2] = {};
    int32_t pairSpeed[2] = {};
    int32_t buttonPrev[32] = {};
    uint8_t buttonState[32] = {};  // ButtonState values
    int32_t buttonValue[32] = {};
    uint32_t buttonTime[32] = {};
    int32_t sourceMap[64];
    int32_t inputValues[64] = {};
    // When the press of each ramped slot (hats and buttons) began.
    uint32_t pressedAt[64] = {};
    // Input slots: pair 0 x, pair 1 x, pair 0 y, pair 1 y.
    int32_t pairSources[4] = {slot::kDefaultPair0X, slot::kDefaultPair1X, slot::kDefaultPair0Y, 0};
    // Reads have failed since `failingSince` (the first failed poll).
    uint8_t readFailing = 0;
    uint32_t failingSince = 0;

    JoyDevice() { ResetSourceMap(); }
    void ResetSourceMap() {
        for (int i = 0; i < slot::kCount; ++i) sourceMap[i] = i;
    }
    // An input slot's value; slot 64 (the second half of a pair source in
    // slot 63) reads 0.
    int32_t Input(int32_t s) const { return s >= 0 && s < slot::kCount ? inputValues[s] : 0; }
};
