#include "input/Normalise.h"

#include <algorithm>
#include <cmath>

#include "frame/ElapsedMs.h"
#include "input/EventValues.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

float SquaredLength(int32_t x, int32_t y) {
    // Summed as integers; 64 bits, as raw thumb values can reach 32767.
    int64_t sum = int64_t(x) * x + int64_t(y) * y;
    return static_cast<float>(sum);
}
}  // namespace

int32_t Normalise(int32_t v, int32_t fullScale, int32_t deadZone, int32_t saturation) {
    if (deadZone < 0 || saturation < 0) return v;
    double d = double(deadZone) * fullScale / 100.0;
    double m = std::max(deadZone, saturation);
    double span = (fullScale - d) * m / 100.0;
    double magnitude = std::fabs(double(v)) - d;
    double x;
    if (span > 0) {
        x = std::clamp(magnitude / span, 0.0, 1.0);
    } else {
        // A dead zone of 100 % or more, or no saturation at all: the span
        // is empty, so anything beyond the dead zone is full.
        x = magnitude > 0 ? 1.0 : 0.0;
    }
    int32_t result = static_cast<int32_t>(x * 1000.0 + 0.5);
    return v < 0 ? -result : result;
}

RampStep MakeRampStep(int32_t rampStart, int32_t rampTime, uint32_t elapsedMs) {
    RampStep ramp;
    // Percent of full: 100 or more, and any negative start, mean full at once.
    // Compared before scaling, so a huge start cannot wrap to a small one.
    constexpr int32_t kFullPercent = 100;
    ramp.start = rampStart < 0 || rampStart >= kFullPercent ? 1000 : 10 * rampStart;
    if (rampTime != 0) {
        // 64-bit product, so a long stall cannot wrap it into a small step.
        uint64_t step = uint64_t(1000 - ramp.start) * elapsedMs / static_cast<uint32_t>(rampTime);
        ramp.step = static_cast<int32_t>(std::min<uint64_t>(step, 1000u));
    } else {
        ramp.step = 1000;
    }
    return ramp;
}

int32_t Ramp(bool pressed, int32_t value, const RampStep& ramp) {
    if (!pressed) return 0;
    if (value == 0) return ramp.start == 0 ? 1 : ramp.start;
    return static_cast<int32_t>(std::min<int64_t>(int64_t(value) + ramp.step, 1000));
}

RampClock MakeRampClock(int32_t rampStart, int32_t rampTime, uint32_t now, uint32_t elapsedMs) {
    return RampClock{MakeRampStep(rampStart, rampTime, kRampStepMs), now, elapsedMs, rampTime == 0};
}

int32_t Ramp(bool pressed, int32_t value, uint32_t& pressedAt, const RampClock& ramp) {
    RampStep step = ramp.perStep;
    if (pressed && value == 0) {
        pressedAt = ramp.now;
    } else if (pressed && !ramp.instant) {
        // The climb since the previous poll, as the difference of two
        // climbs since the press: the truncations do not add up poll by poll.
        const uint64_t held = ElapsedMs(ramp.now, pressedAt);
        const uint64_t before = held > ramp.elapsedMs ? held - ramp.elapsedMs : 0;
        const uint64_t climb = held * uint32_t(step.step) / kRampStepMs - before * uint32_t(step.step) / kRampStepMs;
        step.step = static_cast<int32_t>(std::min<uint64_t>(climb, 1000u));
    }
    return Ramp(pressed, value, step);
}

uint8_t HatDirections(uint32_t pov) {
    constexpr uint8_t up = hatdir::kUp, down = hatdir::kDown, left = hatdir::kLeft, right = hatdir::kRight;
    switch (pov) {
    case 0: return up;
    case 4500: return up | right;
    case 9000: return right;
    case 13500: return down | right;
    case 18000: return down;
    case 22500: return down | left;
    case 27000: return left;
    case 31500: return up | left;
    default: return 0;
    }
}

void Rotate(const double* cs, int32_t& x, int32_t& y) {
    double c = cs[0], s = cs[1];
    if (c == 0 && s == 0) return;
    double rx = x * c - y * s;
    double ry = x * s + y * c;
    x = static_cast<int32_t>(std::round(rx));
    y = static_cast<int32_t>(std::round(ry));
}

void LimitLength(int32_t& x, int32_t& y) {
    float length = std::sqrt(SquaredLength(x, y));
    if (length > 1000.0f) {
        x = static_cast<int32_t>(x * 1000.0f / length);
        y = static_cast<int32_t>(y * 1000.0f / length);
    }
}

int32_t VectorLength(int32_t x, int32_t y) {
    return static_cast<int32_t>(std::sqrt(SquaredLength(x, y)) + 0.5f);
}

int32_t VectorAngle(int32_t x, int32_t y) {
    float a = std::atan2(static_cast<float>(y), static_cast<float>(x));
    return static_cast<int32_t>(double(a) * 1800.0 / kPi);
}

int32_t VectorSpeed(int32_t x, int32_t y, int32_t px, int32_t py, uint32_t elapsedMs) {
    float distance = std::sqrt(SquaredLength(x - px, y - py));
    return static_cast<int32_t>(distance / static_cast<float>(elapsedMs) + 0.5f);
}

int32_t ScaleBy(int64_t factor, int32_t value) {
    // The factor is a host's multiplier times a controller's scale, any two
    // 32-bit values: the product can leave 64 bits, and then saturates.
    int64_t product;
    if (__builtin_mul_overflow(factor, int64_t{value}, &product))
        return (factor < 0) != (value < 0) ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(std::clamp<int64_t>(product / 10000, INT32_MIN, INT32_MAX));
}

int32_t Clamp1000(int32_t v) { return std::clamp(v, -1000, 1000); }
