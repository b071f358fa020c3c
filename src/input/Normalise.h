#pragma once
#include <cstdint>

// The arithmetic of the poll, free of device, record and system calls.

// Raw axis value v of full scale R to -1000..1000 with a dead zone and a
// saturation in percent. A negative dead zone or saturation passes v.
int32_t Normalise(int32_t v, int32_t fullScale, int32_t deadZone, int32_t saturation);

// Press ramp of one poll: the first value of a press and the climb per poll.
struct RampStep {
    int32_t start;
    int32_t step;
};
RampStep MakeRampStep(int32_t rampStart, int32_t rampTime, uint32_t elapsedMs);
// New value of a slot holding `value`.
int32_t Ramp(bool pressed, int32_t value, const RampStep& ramp);

// The press ramp on the millisecond clock, whatever the poll period: a press
// climbs by `perStep.step` for every kRampStepMs it is held and pro rata in
// between, so a 15 ms grid sees exactly one step per poll and a finer grid
// the same values at the same times.
constexpr uint32_t kRampStepMs = 15;
struct RampClock {
    RampStep perStep;
    uint32_t now;
    uint32_t elapsedMs;  // since the previous poll
    bool instant;        // ramp time 0: full at the poll after the press
};
RampClock MakeRampClock(int32_t rampStart, int32_t rampTime, uint32_t now, uint32_t elapsedMs);
// New value of a slot holding `value`; `pressedAt` is the slot's own record
// of when its press began, set here by the first poll that sees it.
int32_t Ramp(bool pressed, int32_t value, uint32_t& pressedAt, const RampClock& ramp);

// Directions of a DirectInput hat value (hundredths of a degree): bit 0 up,
// 1 down, 2 left, 3 right. Only the eight exact angles press anything.
uint8_t HatDirections(uint32_t pov);

// Rotates (x, y) by the cosine and sine cs[0], cs[1]; both 0 means none.
void Rotate(const double* cs, int32_t& x, int32_t& y);
// Scales (x, y) back onto the circle of radius 1000 when it lies outside.
void LimitLength(int32_t& x, int32_t& y);
// Length rounded, 0 to 1000 for a limited vector.
int32_t VectorLength(int32_t x, int32_t y);
// Tenths of a degree, 0 right, 900 down, -900 up, +-1800 left.
int32_t VectorAngle(int32_t x, int32_t y);
// Distance from (px, py) per millisecond, rounded; elapsedMs > 0.
int32_t VectorSpeed(int32_t x, int32_t y, int32_t px, int32_t py, uint32_t elapsedMs);
// a * b / 10000 truncated toward zero, as 64-bit arithmetic.
int32_t ScaleBy(int64_t factor, int32_t value);
int32_t Clamp1000(int32_t v);
