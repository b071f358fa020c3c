/*
 * Checks ElapsedMs against a table of 32-bit readings, including pairs where the counter wrapped
 * in between.
 */
#include <gtest/gtest.h>

#include "frame/ElapsedMs.h"

TEST(ElapsedMs, DifferenceAndWrap) {
    struct Row { uint32_t now, then, expected; };
    // Plain unsigned subtraction would give 10 and 1 for the last two rows, not 9 and 0.
    const Row rows[] = {
        {100, 100, 0},
        {115, 100, 15},
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu},
        // Across the wrap the difference is taken one less.
        {5, 0xFFFFFFFBu, 9},
        {0, 0xFFFFFFFFu, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.now << " - " << r.then);
        EXPECT_EQ(ElapsedMs(r.now, r.then), r.expected);
    }
}
