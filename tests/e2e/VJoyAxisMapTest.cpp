// How the virtual controller turns a physical position into the value an
// application reads, for the range, dead zone and saturation it set.
#include <gtest/gtest.h>

#include "VJoyAxisMap.h"

TEST(VJoyAxisMap, RangeDeadZoneAndSaturationShapeTheValue) {
    struct Row {
        int32_t position;
        LONG min, max;
        DWORD deadZone, saturation;
        LONG expected;
    };
    const Row rows[] = {
        // DirectInput's default range.
        {0, 0, 65535, 0, 10000, 32768},
        {-1000, 0, 65535, 0, 10000, 0},
        {1000, 0, 65535, 0, 10000, 65535},
        // The engine's range: symmetric values stay symmetric.
        {1000, -255, 255, 0, 10000, 255},
        {500, -255, 255, 0, 10000, 128},
        {-500, -255, 255, 0, 10000, -128},
        {-1000, -255, 255, 0, 10000, -255},
        {1, -255, 255, 0, 10000, 0},
        // 10 % dead zone: nothing up to it, then the rest of the way linearly.
        {100, -255, 255, 1000, 10000, 0},
        {-100, -255, 255, 1000, 10000, 0},
        {550, -255, 255, 1000, 10000, 128},
        {1000, -255, 255, 1000, 10000, 255},
        // 90 % saturation: the extreme is reached early.
        {900, -255, 255, 0, 9000, 255},
        {450, -255, 255, 0, 9000, 128},
        {-950, -255, 255, 0, 9000, -255},
        // Saturation at the dead zone: a step.
        {200, -255, 255, 2000, 2000, 0},
        {201, -255, 255, 2000, 2000, 255},
        // Positions beyond the physical range are held at its ends.
        {5000, -10, 10, 0, 10000, 10},
        {-5000, -10, 10, 0, 10000, -10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "position " << r.position << " range " << r.min << ".." << r.max
                                        << " dz " << r.deadZone << " sat " << r.saturation);
        VJoyAxisProps props;
        props.min = r.min;
        props.max = r.max;
        props.deadZone = r.deadZone;
        props.saturation = r.saturation;
        EXPECT_EQ(MapAxis(r.position, props), r.expected);
    }
}
