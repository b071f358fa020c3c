// The poll on its grid: device reads, the logical stage, change detection and the
// input events.
#include <algorithm>
#include <iterator>

#include "frame/ElapsedMs.h"
#include "input/BaseJoyInput.h"
#include "input/Normalise.h"

namespace {
constexpr int kDirectInputFullScale = 255;
constexpr int kThumbFullScale = 32767;
constexpr int kTriggerFullScale = 255;
constexpr int kLogicalFullScale = 1000;
constexpr int32_t kFull = 1000;

struct XInputButton {
    int slot;
    WORD mask;
};
// Slots 43 to 47 have no XInput button and stay 0.
constexpr XInputButton kXInputButtons[] = {
    {32, XINPUT_GAMEPAD_A},          {33, XINPUT_GAMEPAD_B},           {34, XINPUT_GAMEPAD_X},
    {35, XINPUT_GAMEPAD_Y},          {36, XINPUT_GAMEPAD_LEFT_SHOULDER}, {37, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {38, XINPUT_GAMEPAD_BACK},       {39, XINPUT_GAMEPAD_START},       {40, XINPUT_GAMEPAD_LEFT_THUMB},
    {41, XINPUT_GAMEPAD_RIGHT_THUMB}, {42, 0x0400 /* guide */},
    {16, XINPUT_GAMEPAD_DPAD_UP},    {17, XINPUT_GAMEPAD_DPAD_DOWN},   {18, XINPUT_GAMEPAD_DPAD_LEFT},
    {19, XINPUT_GAMEPAD_DPAD_RIGHT},
};
constexpr int kUnmappedXInputSlots[] = {43, 44, 45, 46, 47};

// Splits a signed value into its positive-half and negative-half slots.
void SplitAxis(int32_t* values, int positiveSlot, int negativeSlot, int32_t a) {
    values[positiveSlot] = a > 0 ? a : 0;
    values[negativeSlot] = a < 0 ? -a : 0;
}

HRESULT ReadDeviceState(IDirectInputDevice8W& device, DIJOYSTATE& state) {
    HRESULT hr = device.Poll();
    return FAILED(hr) ? hr : device.GetDeviceState(sizeof(state), &state);
}

// What one joystick raises after its poll, copied out of its record so the
// events can run without the lock.
struct PendingEvents {
    bool axes, pair, sliders, hats, buttons;
    int32_t joyId;
    int32_t xyz[6];
    int32_t xyzAvg[6];
    int32_t pair4[4];
    int32_t pairAngle[2], pairSpeed[2], pairLength[2];
    int32_t sliders2[2], sliderAvg[2];
    int32_t hatDirs[4], hatValues[4];
    uint32_t buttonMask;
};
}  // namespace

void BaseJoyInput::Tick() {
    // One call polls when the grid is due and then waits, once, for what
    // comes first: the next deadline or a device's change event (a poll at
    // once, off the grid); the pump dispatches its messages between calls.
    // Waiting to the deadline instead of a millisecond at a time, and in the
    // same call as the poll, keeps an idle poll to one wait and one message
    // check: under Wine each is a round trip to its server.
    HANDLE events[kMaxChangeEvents];
    DWORD count;
    uint32_t wait;
    {
        LockGuard guard(lock);
        const uint32_t now = system_.clock();
        uint32_t el = ElapsedMs(now, pollDeadline);
        // Devices that announce their changes need the host's finer grid
        // for nothing; the 15 ms one keeps the repeats and the averages.
        const uint32_t step = allNotify ? kPollPeriodMs : pollPeriodMs;
        if (el >= step) {
            // The previous deadline plus one step: a fixed grid that catches
            // up after a stall with polls on consecutive idle calls.
            pollDeadline = now - el + step;
            if (running) PollDevices();
            el -= step;
            if (el >= step) return;  // behind the grid: the next call polls again
        }
        count = changeEventCount;
        std::copy(changeEvents, changeEvents + count, events);
        wait = step - el;
    }
    const DWORD r = system_.waitForChange(count, events, FALSE, wait, 0);
    if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + count) {
        // Off the grid: the deadline stays.
        LockGuard guard(lock);
        if (running) PollDevices();
    }
}

bool BaseJoyInput::ReadDirectInput(JoyDevice& joy, const RampClock& ramp) {
    if (!joy.device) return false;
    DIJOYSTATE state;
    HRESULT hr = ReadDeviceState(*joy.device.Get(), state);
    // A device that lost its acquisition (a pad that dropped out comes back
    // unacquired) reads nothing until it is acquired again.
    if ((hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) && SUCCEEDED(joy.device->Acquire()))
        hr = ReadDeviceState(*joy.device.Get(), state);
    if (FAILED(hr)) return false;
    const LONG axes[slot::kAxisCount] = {state.lX,  state.lY,  state.lZ,           state.lRx,
                                         state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1]};
    int32_t* v = joy.inputValues;
    for (int k = 0; k < slot::kAxisCount; ++k)
        SplitAxis(v, 2 * k, 2 * k + 1, Normalise(axes[k], kDirectInputFullScale, joy.deadZone, joy.saturation));
    for (int h = 0; h < slot::kHatCount; ++h) {
        uint8_t dirs = HatDirections(state.rgdwPOV[h]);
        for (int d = 0; d < 4; ++d) {
            const int k = slot::kFirstHat + 4 * h + d;
            v[k] = Ramp((dirs >> d) & 1, v[k], joy.pressedAt[k], ramp);
        }
    }
    for (int j = 0; j < slot::kButtonCount; ++j) {
        const int k = slot::kFirstButton + j;
        v[k] = Ramp(state.rgbButtons[j] != 0, v[k], joy.pressedAt[k], ramp);
    }
    return true;
}

bool BaseJoyInput::ReadXInput(JoyDevice& joy, const RampClock& ramp) {
    const XInputTable& x = xinput.Table();
    XInputTable::GetStateFn getState = x.getStateEx ? x.getStateEx : x.getState;
    XINPUT_STATE state;
    if (!getState || getState(static_cast<DWORD>(joy.xIndex), &state) != ERROR_SUCCESS) return false;
    const XINPUT_GAMEPAD& pad = state.Gamepad;
    int32_t* v = joy.inputValues;
    // XInput counts up as positive; the slots count down as positive.
    SplitAxis(v, 0, 1, Normalise(pad.sThumbLX, kThumbFullScale, joy.deadZone, joy.saturation));
    SplitAxis(v, 3, 2, Normalise(pad.sThumbLY, kThumbFullScale, joy.deadZone, joy.saturation));
    SplitAxis(v, 6, 7, Normalise(pad.sThumbRX, kThumbFullScale, joy.deadZone, joy.saturation));
    SplitAxis(v, 9, 8, Normalise(pad.sThumbRY, kThumbFullScale, joy.deadZone, joy.saturation));
    v[12] = std::max(0, Normalise(pad.bLeftTrigger, kTriggerFullScale, joy.deadZone, joy.saturation));
    v[14] = std::max(0, Normalise(pad.bRightTrigger, kTriggerFullScale, joy.deadZone, joy.saturation));
    for (const XInputButton& b : kXInputButtons)
        v[b.slot] = Ramp((pad.wButtons & b.mask) != 0, v[b.slot], joy.pressedAt[b.slot], ramp);
    for (int s : kUnmappedXInputSlots) v[s] = 0;
    return true;
}

void BaseJoyInput::PollDevices() {
    uint32_t now = system_.clock();
    uint32_t elapsed = ElapsedMs(now, lastPollTime);
    lastPollTime = now;
    const RampClock ramp = MakeRampClock(params.rampStart, params.rampTime, now, elapsed);
    for (size_t i = 0; i < joysticks.size() && running; ++i) {
        JoyDevice& joy = joysticks[i];
        bool read = joy.xIndex < 0 ? ReadDirectInput(joy, ramp) : ReadXInput(joy, ramp);
        if (read) {
            joy.readFailing = 0;
            PollJoystick(joy, now, elapsed);
        } else if (!joy.readFailing) {
            // A glitch so far: its last values stand.
            joy.readFailing = 1;
            joy.failingSince = now;
        } else if (ElapsedMs(now, joy.failingSince) > kReadGraceMs) {
            // Gone for longer: the player may have let go meanwhile, so it
            // counts as at rest (its presses released through the usual
            // events) until it reads again.
            std::fill(std::begin(joy.inputValues), std::end(joy.inputValues), 0);
            PollJoystick(joy, now, elapsed);
        }
    }
}

namespace {

// Logical axes: a second dead-zone stage for the six stick axes.
void LogicalAxes(JoyDevice& joy, const InputParams& params) {
    const int32_t* in = joy.inputValues;
    const int32_t* map = joy.sourceMap;
    const int32_t deadZones[6] = {params.stickDeadZone,      params.stickDeadZone,      params.zDeadZone,
                                  params.rightStickDeadZone, params.rightStickDeadZone, params.zDeadZone};
    for (int k = 0; k < slot::kAxisCount; ++k) {
        int32_t raw = in[map[2 * k]] - in[map[2 * k + 1]];
        joy.axes[k] = k < 6 ? Normalise(raw, kLogicalFullScale, deadZones[k], params.axisSaturation) : raw;
    }
}

// Windowed averages; a deflected axis is reported again every 125 to 250 ms
// even when it does not move.
void Averages(JoyDevice& joy, uint32_t elapsed, PendingEvents& e) {
    for (int k = 0; k < slot::kAxisCount; ++k) {
        bool changed = false;
        if (elapsed > 0) {
            // A stall counts as one step, as it always did on the 15 ms grid:
            // the axis was not seen in between.
            const uint32_t weight = std::min<uint32_t>(elapsed, kRampStepMs);
            const int32_t stepMs = int32_t(kRampStepMs);
            const int32_t weighted = joy.axes[k] * int32_t(weight) + joy.axisSumRest[k];
            joy.axisSum[k] += weighted / stepMs;
            joy.axisSumRest[k] = weighted % stepMs;
            // Held below the 16-bit limit, so a long stall can neither wrap
            // the window nor bring it to 0.
            uint32_t window = std::min<uint32_t>(uint32_t(joy.axisWindow[k]) + elapsed, 0xFFFFu);
            joy.axisWindow[k] = static_cast<uint16_t>(window);
            joy.axisAvg[k] = static_cast<int32_t>(int64_t(joy.axisSum[k]) * 100 / window);
            if (window > BaseJoyInput::kRepeatMs) {
                changed = joy.axisSum[k] != 0;
                joy.axisSum[k] /= 2;
                joy.axisSumRest[k] /= 2;
                joy.axisWindow[k] = static_cast<uint16_t>(window / 2);
            }
        }
        if (joy.axes[k] != joy.axisPrev[k]) changed = true;
        joy.axisPrev[k] = joy.axes[k];
        if (changed) (k < 6 ? e.axes : e.sliders) = true;
    }
}

// Stick pairs read input slots directly, bypassing the logical stage.
void Pairs(JoyDevice& joy, uint32_t elapsed, PendingEvents& e) {
    for (int i = 0; i < 2; ++i) {
        int32_t sx = joy.pairSources[i], sy = joy.pairSources[2 + i];
        int32_t px = joy.Input(sx) - joy.Input(sx + 1);
        int32_t py = joy.Input(sy) - joy.Input(sy + 1);
        Rotate(&joy.rotation[2 * i], px, py);
        joy.pairs[2 * i] = px;
        joy.pairs[2 * i + 1] = py;
        if (px == joy.pairPrev[2 * i] && py == joy.pairPrev[2 * i + 1]) continue;
        e.pair = true;
        LimitLength(px, py);
        joy.pairLength[i] = VectorLength(px, py);
        joy.pairAngle[i] = VectorAngle(px, py);
        // Two polls in one millisecond: no time passed, the speed stays.
        if (elapsed > 0)
            joy.pairSpeed[i] = VectorSpeed(px, py, joy.pairPrev[2 * i], joy.pairPrev[2 * i + 1], elapsed);
        joy.pairPrev[2 * i] = px;
        joy.pairPrev[2 * i + 1] = py;
    }
}

void Hats(JoyDevice& joy, uint32_t now, PendingEvents& e) {
    const int32_t* in = joy.inputValues;
    const int32_t* map = joy.sourceMap;
    for (int h = 0; h < slot::kHatCount; ++h) {
        uint8_t dirs = 0;
        int32_t v = 0;
        for (int d = 0; d < 4; ++d) {
            int32_t u = in[map[slot::kFirstHat + 4 * h + d]];
            if (u != 0) dirs |= uint8_t(1u << d);
            v = std::max(v, u);
        }
        bool tick = false;
        if (v != 0) {
            tick = joy.hatValues[h] == 0 || ElapsedMs(now, joy.hatTimes[h]) > BaseJoyInput::kRepeatMs ||
                   (joy.hatPrev[h] != kFull && v == kFull);
            if (tick) joy.hatTimes[h] = now;
        }
        joy.hatValues[h] = v;
        if (dirs != joy.hatDirs[h] || tick) e.hats = true;
        joy.hatDirs[h] = dirs;
        joy.hatPrev[h] = v;
    }
}

void Buttons(JoyDevice& joy, uint32_t now, PendingEvents& e) {
    const int32_t* in = joy.inputValues;
    const int32_t* map = joy.sourceMap;
    uint32_t mask = 0;
    bool buttonTick = false;
    for (int j = 0; j < slot::kButtonCount; ++j) {
        int32_t v = in[map[slot::kFirstButton + j]];
        int32_t p = joy.buttonPrev[j];
        if (v != 0) {
            mask |= 1u << j;
            joy.buttonValue[j] = v;
            bool tick;
            if (p == 0) {
                joy.buttonState[j] = kButtonPressed;
                tick = true;
            } else {
                joy.buttonState[j] = kButtonHeld;
                tick = ElapsedMs(now, joy.buttonTime[j]) > BaseJoyInput::kRepeatMs || (p != kFull && v == kFull);
            }
            if (tick) {
                joy.buttonTime[j] = now;
                buttonTick = true;
            }
        } else if (p != 0) {
            joy.buttonState[j] = kButtonReleased;
            joy.buttonValue[j] = 0;
            joy.buttonTime[j] = 0;
        } else {
            joy.buttonState[j] = kButtonIdle;
        }
        joy.buttonPrev[j] = v;
    }
    e.buttons = mask != joy.buttonMask || buttonTick;
    joy.buttonMask = mask;
}

// Copies what the events carry while the record is still under the lock.
void CopyEventValues(const JoyDevice& joy, const InputParams& params, PendingEvents& e) {
    const int64_t s = int64_t(params.multiplier) * joy.scale;
    if (e.axes) {
        int32_t x = joy.axes[0], y = joy.axes[1], rx = joy.axes[3], ry = joy.axes[4];
        Rotate(&joy.rotation[0], x, y);
        Rotate(&joy.rotation[2], rx, ry);
        LimitLength(x, y);
        LimitLength(rx, ry);
        const int32_t values[6] = {x, y, joy.axes[2], rx, ry, joy.axes[5]};
        for (int k = 0; k < 6; ++k) {
            e.xyz[k] = Clamp1000(ScaleBy(s, values[k]));
            e.xyzAvg[k] = joy.axisAvg[k];
        }
    }
    if (e.pair) {
        for (int k = 0; k < 4; ++k) {
            int32_t v = ScaleBy(s, joy.pairs[k]);
            e.pair4[k] = k < 2 ? v : Clamp1000(v);  // pair 0 is not limited
        }
        for (int i = 0; i < 2; ++i) {
            e.pairAngle[i] = joy.pairAngle[i];
            e.pairSpeed[i] = joy.pairSpeed[i];
            e.pairLength[i] = joy.pairLength[i];
        }
    }
    if (e.sliders) {
        e.sliders2[0] = joy.axes[6];
        e.sliders2[1] = joy.axes[7];
        e.sliderAvg[0] = joy.axisAvg[6];
        e.sliderAvg[1] = joy.axisAvg[7];
    }
    for (int h = 0; h < 4; ++h) {
        e.hatDirs[h] = joy.hatDirs[h];
        e.hatValues[h] = joy.hatValues[h];
    }
    e.buttonMask = joy.buttonMask;
}

// The button states and values are read from the record itself: it stays
// in place while the events run (see PollJoystick).
void RaiseEvents(BaseJoyInput& input, const PendingEvents& e, const JoyDevice& joy) {
    if (e.axes)
        input.OnXYZRot(0, e.joyId, e.xyz[0], e.xyz[1], e.xyz[2], e.xyz[3], e.xyz[4], e.xyz[5], e.xyzAvg[0],
                       e.xyzAvg[1], e.xyzAvg[2], e.xyzAvg[3], e.xyzAvg[4], e.xyzAvg[5]);
    if (e.pair)
        input.OnPair(0, e.joyId, e.pair4[0], e.pair4[1], e.pair4[2], e.pair4[3], e.pairAngle[0], e.pairSpeed[0],
                     e.pairLength[0], e.pairAngle[1], e.pairSpeed[1], e.pairLength[1]);
    if (e.sliders) input.OnSliderTrigger(0, e.joyId, e.sliders2[0], e.sliders2[1], e.sliderAvg[0], e.sliderAvg[1]);
    if (e.hats)
        input.OnPov(0, e.joyId, e.hatDirs[0], e.hatDirs[1], e.hatDirs[2], e.hatDirs[3], e.hatValues[0],
                    e.hatValues[1], e.hatValues[2], e.hatValues[3]);
    if (e.buttons) input.OnButton(0, e.joyId, e.buttonMask, joy.buttonState, joy.buttonValue);
}

}  // namespace

void BaseJoyInput::PollJoystick(JoyDevice& joy, uint32_t now, uint32_t elapsed) {
    PendingEvents e{};
    e.joyId = joy.joyId;
    LogicalAxes(joy, params);
    Averages(joy, elapsed, e);
    if (e.axes) Pairs(joy, elapsed, e);
    Hats(joy, now, e);
    Buttons(joy, now, e);
    if (!(e.axes || e.pair || e.sliders || e.hats || e.buttons)) return;
    CopyEventValues(joy, params, e);

    // The handlers may call the settings operations, which take the lock.
    // The record itself stays in place: only Stop rebuilds the lists, and
    // Stop waits for this thread first.
    UnlockGuard unlocked(lock);
    RaiseEvents(*this, e, joy);
}
