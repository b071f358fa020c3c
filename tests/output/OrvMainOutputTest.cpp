// The engine host starts the output with Begin and stops it with End.
#include <gtest/gtest.h>

#include "frame/OrvMain.h"

namespace {
TEST(OrvMainOutput, BeginStartsAndEndStopsTheOutput) {
    OrvMain engine;
    EXPECT_FALSE(engine.keyMse.IsStarted());
    ASSERT_TRUE(engine.Begin());
    EXPECT_TRUE(engine.keyMse.IsStarted());
    EXPECT_TRUE(engine.End());
    EXPECT_FALSE(engine.keyMse.IsStarted());
    EXPECT_TRUE(engine.keyMse.IsPreview());
    // A second round works the same.
    ASSERT_TRUE(engine.Begin());
    EXPECT_TRUE(engine.keyMse.IsStarted());
}
}  // namespace
