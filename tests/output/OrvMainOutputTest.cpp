// The engine host starts the output with Begin and stops it with End.
#include <gtest/gtest.h>

#include "main/OrvMain.h"
#include "support/WaitFor.h"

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
TEST(OrvMainOutput, EndLeavesNothingHeldOrQueued) {
    // In preview (the state after Begin) nothing reaches the system, but the
    // counts move as they would.
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    // Preview must stay on: the foreground watcher would move it with
    // whatever window a test before this one left in front.
    engine.watch.Stop(1000);
    engine.keyMse.SetPreview(true);
    static const char owners[2] = {};
    const uint8_t keys[4] = {VK_SHIFT, 'Q', 0, 0};
    const bool buttons[5] = {false, true, false, false, false};
    ASSERT_TRUE(engine.keyMse.PlayKeys(&owners[0], keys, false, true, false, -1, 0, 40));
    ASSERT_TRUE(engine.keyMse.PlayMouse(&owners[1], 0, 0, buttons, -1, -1, 0, 0, false, false,
                                        false, -1, false, false, 0, 100));
    ASSERT_TRUE(WaitFor([&] { return engine.keyMse.ButtonHold(1) == 1; }));
    EXPECT_TRUE(engine.End());
    EXPECT_EQ(engine.keyMse.QueuedActions(), 0u);
    EXPECT_EQ(engine.keyMse.KeyHold(VK_SHIFT), 0);
    EXPECT_EQ(engine.keyMse.ButtonHold(1), 0);
}
}  // namespace
