#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>

#include "input/Normalise.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(Normalise, WorkedValues) {
    struct Row { int32_t v, range, dz, sat, expected; };
    const Row rows[] = {
        {2, 255, 1, 99, 0},        {3, 255, 1, 99, 2},         {128, 255, 1, 99, 502},
        {-128, 255, 1, 99, -502},  {250, 255, 1, 99, 990},     {255, 255, 1, 99, 1000},
        {-255, 255, 1, 99, -1000}, {328, 32767, 1, 99, 0},     {16384, 32767, 1, 99, 500},
        {-32768, 32767, 1, 99, -1000}, {32767, 32767, 1, 99, 1000},
        {100, 1000, 10, 100, 0},   {500, 1000, 10, 100, 444},  {1000, 1000, 10, 100, 1000},
        {500, 1000, 10, 80, 556},  {0, 1000, 0, 100, 0},       {1, 1000, 0, 100, 1},
        {-733, 1000, 0, 100, -733}, {1000, 1000, 0, 100, 1000},
        // A negative dead zone or saturation passes the raw value.
        {200, 255, -1, 99, 200},   {-255, 255, 1, -5, -255},   {32767, 32767, -1, -1, 32767},
        // An empty span: beyond the dead zone is full, inside it nothing.
        {500, 1000, 0, 0, 1000},   {0, 1000, 0, 0, 0},         {999, 1000, 100, 100, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.v << " of " << r.range << " dz " << r.dz << " sat " << r.sat);
        EXPECT_EQ(Normalise(r.v, r.range, r.dz, r.sat), r.expected);
    }
}

TEST(Normalise, RampStartStepAndClimb) {
    struct Row { int32_t rampStart, rampTime; uint32_t elapsed; int32_t first, stepAfter, second; };
    const Row rows[] = {
        {0, 0, 15, 1, 1000, 1000},         // rampTime 0: full on the second poll
        {100, 150, 15, 1000, 0, 1000},     // rampStart 100: full at once
        {0, 150, 15, 1, 100, 101},
        {50, 100, 20, 500, 100, 600},
        {-1, 100, 15, 1000, 0, 1000},      // negative start is full (unsigned compare)
        {250, 100, 15, 1000, 0, 1000},
        {0, 10, 0xFFFFFFF0u, 1, 1000, 1000},  // a long stall cannot wrap the step
        // Starts whose ten-fold leaves 32 bits: still full, not wrapped small.
        {429496730, 100, 15, 1000, 0, 1000},
        {INT32_MAX, 100, 15, 1000, 0, 1000},
        {-429496729, 100, 15, 1000, 0, 1000},
        {INT32_MIN, 100, 15, 1000, 0, 1000},
        {99, 100, 15, 990, 1, 991},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "start " << r.rampStart << " time " << r.rampTime);
        RampStep ramp = MakeRampStep(r.rampStart, r.rampTime, r.elapsed);
        EXPECT_EQ(ramp.step, r.stepAfter);
        int32_t v = Ramp(true, 0, ramp);
        EXPECT_EQ(v, r.first);
        EXPECT_EQ(Ramp(true, v, ramp), r.second);
        EXPECT_EQ(Ramp(false, v, ramp), 0);
    }
}

TEST(Normalise, HatTable) {
    constexpr uint8_t up = 1, down = 2, left = 4, right = 8;
    struct Row { DWORD pov; uint8_t dirs; };
    const Row rows[] = {{0, up},           {4500, up | right},  {9000, right},     {13500, down | right},
                        {18000, down},     {22500, down | left}, {27000, left},    {31500, up | left},
                        {2250, 0},         {0xFFFFFFFF, 0},     {0xFFFF, 0},       {36000, 0},
                        {9001, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pov);
        EXPECT_EQ(HatDirections(r.pov), r.dirs);
    }
}

TEST(Normalise, VectorsLengthAngleAndRotation) {
    struct Row { int32_t x, y, limitedX, limitedY, length, angle; };
    const Row rows[] = {
        {1000, 1000, 707, 707, 1000, 450}, {1000, 0, 1000, 0, 1000, 0},   {0, 1000, 0, 1000, 1000, 900},
        {0, -1000, 0, -1000, 1000, -900},  {-1000, 0, -1000, 0, 1000, 1800}, {300, 400, 300, 400, 500, 531},
        {0, 0, 0, 0, 0, 0},                {32767, 0, 1000, 0, 1000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        int32_t x = r.x, y = r.y;
        LimitLength(x, y);
        EXPECT_EQ(x, r.limitedX);
        EXPECT_EQ(y, r.limitedY);
        EXPECT_EQ(VectorLength(x, y), r.length);
        EXPECT_EQ(VectorAngle(x, y), r.angle);
    }
    EXPECT_EQ(VectorSpeed(100, 0, 0, 0, 10), 10);
    EXPECT_EQ(VectorSpeed(3, 4, 0, 0, 2), 3);  // 2.5 rounds up

    // Rotation +90 degrees (cos, sin of -pi/2) turns full right into full up.
    const double quarter[2] = {std::cos(-kPi / 2), std::sin(-kPi / 2)};
    int32_t x = 1000, y = 0;
    Rotate(quarter, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -1000);
    // Both coefficients 0 (never set): unchanged.
    const double none[2] = {0, 0};
    x = 123, y = -456;
    Rotate(none, x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, -456);
    // Half away from zero: 45 degrees of (1, 0) gives (0.707, -0.707) -> (1, -1).
    const double eighth[2] = {std::cos(-kPi / 4), std::sin(-kPi / 4)};
    x = 1, y = 0;
    Rotate(eighth, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);
}

// Multiplier times scale is any product of two 32-bit host values; times a
// reading it can leave 64 bits and must saturate, not wrap.
TEST(Normalise, ScaleSaturates) {
    struct Row { int64_t factor; int32_t value, expected; };
    const int64_t most = int64_t{INT32_MIN} * INT32_MIN;  // 2^62
    const Row rows[] = {
        {10000, 1000, 1000},          {150 * 100, 1000, 1500},      {-10000, 1000, -1000},
        {12345, -7, -8},              // truncated toward zero
        {most, 1000, INT32_MAX},      {most, -1000, INT32_MIN},     {-most + 1, 1000, INT32_MIN},
        {-most + 1, -1000, INT32_MAX}, {most, 0, 0},                {most, 1, INT32_MAX},
        {int64_t{INT32_MAX} * INT32_MAX, INT32_MIN, INT32_MIN},
        {int64_t{1} << 40, 1000, INT32_MAX},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.factor << " x " << r.value);
        EXPECT_EQ(ScaleBy(r.factor, r.value), r.expected);
    }
}
