// The poll allocates nothing: every allocation of this process is counted
// while four moving joysticks are polled.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "MovingSticks.h"
#include "support/CountingNew.h"

namespace {
}  // namespace


TEST(PollAllocation, PollingMovingJoysticksAllocatesNothing) {
    FakeWorld world;
    AddMovingSticks(world, 4);
    // One of them an XInput pad, so both reading paths run.
    world.wmiXInputProducts.push_back(world.controllers[3].instance.guidProduct);
    world.pads[0].capabilitiesResult = ERROR_SUCCESS;
    world.pads[0].stateResult = ERROR_SUCCESS;
    CountingInput input(world.System());
    ASSERT_TRUE(input.Start());
    for (int i = 0; i < 4; ++i) ASSERT_EQ(input.SetJoyLimits(i, i, 1, 99, 100, 30 * i, -45 * i), 1);
    ASSERT_EQ(input.SetInputParams(5, 5, 5, 95, 120, 10, 200), 1);
    g_counting = true;
    for (int step = 0; step < 400; ++step) {
        MoveSticks(world, step);
        world.pads[0].state.Gamepad.sThumbLX = static_cast<SHORT>(step * 331);
        world.pads[0].state.Gamepad.wButtons = static_cast<WORD>(step * 0x1111);
        input.Step();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(input.events, 400 * 4);  // the events did run
}

TEST(PollAllocation, ControllersDroppingOutAndComingBackAllocateNothing) {
    FakeWorld world;
    AddMovingSticks(world, 2);
    world.wmiXInputProducts.push_back(world.controllers[1].instance.guidProduct);
    world.pads[0].capabilitiesResult = ERROR_SUCCESS;
    world.pads[0].stateResult = ERROR_SUCCESS;
    CountingInput input(world.System());
    ASSERT_TRUE(input.Start());
    for (int i = 0; i < 2; ++i) ASSERT_EQ(input.SetJoyLimits(i, i, 1, 99, 100, 0, 0), 1);
    g_counting = true;
    // Away for a glitch, then beyond the grace period: the re-acquiring and
    // the release at rest run in the poll as well.
    for (int step = 0; step < 400; ++step) {
        MoveSticks(world, step);
        const bool away = (step / 10) % 4 == 1 || (step / 40) % 2 == 1;
        world.controllers[0].script.unplugged = away;
        world.pads[0].stateResult = away ? ERROR_DEVICE_NOT_CONNECTED : ERROR_SUCCESS;
        input.Step();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(world.controllers[0].script.acquireCalls, 100);
}

TEST(PollAllocation, PollsOnChangeEventsAllocateNothing) {
    FakeWorld world;
    AddMovingSticks(world, 3);
    for (FakeController& c : world.controllers) c.script.notifies = true;
    world.instantWait = true;
    CountingInput input(world.System());
    ASSERT_TRUE(input.Start());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(world.controllers[i].script.notifyEvent);
        ASSERT_EQ(input.SetJoyLimits(i, i, 1, 99, 100, 0, 0), 1);
    }
    ASSERT_TRUE(input.SetPollPeriod(1));
    g_counting = true;
    // Each millisecond a device changes and signals, so most polls come from
    // the events and the wait between them; some from the grid.
    for (int step = 0; step < 400; ++step) {
        MoveSticks(world, step);
        world.controllers[step % 3].script.Changed();
        world.now += 1;
        input.BaseJoyInput::Tick();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(world.waits.load(), 300);
    EXPECT_GT(input.events, 400);
}
