// A controller whose reads start failing while one of its buttons holds a
// key: for a short while (a glitch) it raises nothing and the key stays as
// its last good read left it; once the reads have failed longer than the
// grace period, what it held is let go as the player's release would, while
// the other controller goes on working; it comes back when its reads work
// again. A restart of the joystick routine releases what it held at once.
#include <gtest/gtest.h>

#include <windows.h>

#include "frame/ZeroFilled.h"
#include "input/FakeInput.h"
#include "main/FunctionOps.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "support/WaitFor.h"

using namespace configops;

namespace {
constexpr uint8_t kKeyA = 'Q';  // button 3 of joystick ID 0
constexpr uint8_t kKeyB = 'W';  // button 4 of joystick ID 1

class DeviceFailure : public testing::Test {
protected:
    void SetUp() override {
        a = &world.AddController(L"Failing", 0x00110022);
        b = &world.AddController(L"Healthy", 0x00330044);
        engine = MakeZeroFilled<OrvMain>(world.System());
        ASSERT_TRUE(engine->Begin());
        // A change of the window in front (another test's window going away
        // on the shared display) lets every key go, as it must: these tests
        // are about the controllers alone, so the front is not watched.
        {
            LockGuard guard(engine->pumpWakeLock);
            engine->pumpMayWake = false;
        }
        engine->watch.Stop(1000);
        engine->preview = false;
        engine->keyMse.SetPreview(false);
        Configure();
    }
    void TearDown() override {
        if (engine) engine->End();
    }
    void Configure() {
        ASSERT_EQ(engine->joyInput.SetJoyLimits(0, 0, 1, 99, 100, 0, 0), 1);
        ASSERT_EQ(engine->joyInput.SetJoyLimits(1, 1, 1, 99, 100, 0, 0), 1);
        ASSERT_EQ(AddProfile(*engine, L"P", ProfileSettings{L"main", {}, {}}), 0);
        ASSERT_EQ(AddPage(*engine, L"P", L"main", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0}), 0);
        ASSERT_EQ(AddFunction(*engine, L"P", L"main", FunctionWords{3 * 0x10000u, KindKeys, 0, {kKeyA, 0, 0}, 0, 0, 0}),
                  0);
        ASSERT_EQ(AddFunction(*engine, L"P", L"main", FunctionWords{4 * 0x10000u, KindKeys, 0, {kKeyB, 0, 0}, 0, 0, 0}),
                  1);
        ASSERT_TRUE(SetProfile(*engine, L"P"));
    }
    // One step of the fake clock, and the pump thread's one poll of it.
    bool PollOnce(DeviceScript& script) {
        int reads = script.stateReads;
        world.now += BaseJoyInput::kPollPeriodMs;
        return WaitFor([&] { return script.stateReads > reads; });
    }
    // Moves the fake clock on until the pump thread has read `script` again.
    bool Polled(DeviceScript& script) {
        int reads = script.stateReads;
        return WaitFor([&] {
            world.now += BaseJoyInput::kPollPeriodMs;
            return script.stateReads >= reads + 2;
        });
    }
    int32_t Hold(uint8_t vk) { return engine->keyMse.KeyHold(vk); }

    FakeWorld world;
    FakeController* a = nullptr;
    FakeController* b = nullptr;
    ZeroFilledPtr<OrvMain> engine;
};
}  // namespace

TEST_F(DeviceFailure, AFailingControllerLetsGoAfterTheGraceAndTheOtherWorks) {
    // The clock moves one step per poll throughout, so the pump never has
    // polls to catch up on and the failure's length is known to the step.
    a->script.state.rgbButtons[2] = 0x80;
    b->script.state.rgbButtons[3] = 0x80;
    ASSERT_TRUE(PollOnce(a->script));
    ASSERT_TRUE(WaitFor([&] { return Hold(kKeyA) == 1 && Hold(kKeyB) == 1; }));

    // A fails, and meanwhile its button is let go.
    a->script.getDeviceState = DIERR_INPUTLOST;
    a->script.state.rgbButtons[2] = 0;
    b->script.state.rgbButtons[3] = 0;
    ASSERT_TRUE(PollOnce(a->script));
    ASSERT_TRUE(WaitFor([&] { return Hold(kKeyB) == 0; }));  // B goes on
    b->script.state.rgbButtons[3] = 0x80;
    ASSERT_TRUE(PollOnce(a->script));
    ASSERT_TRUE(WaitFor([&] { return Hold(kKeyB) == 1; }));
    // Within the grace period A's key stays as its last good read left it.
    uint32_t failedFor = BaseJoyInput::kPollPeriodMs;
    while (failedFor + BaseJoyInput::kPollPeriodMs <= BaseJoyInput::kReadGraceMs) {
        ASSERT_TRUE(PollOnce(a->script));
        failedFor += BaseJoyInput::kPollPeriodMs;
        ASSERT_EQ(Hold(kKeyA), 1) << "released after " << failedFor << " ms";
    }
    // Beyond it, A lets go; B keeps its key.
    ASSERT_TRUE(PollOnce(a->script));
    ASSERT_TRUE(PollOnce(a->script));
    EXPECT_TRUE(WaitFor([&] { return Hold(kKeyA) == 0; }));
    EXPECT_EQ(Hold(kKeyB), 1);

    // A reads again with its button down: pressed anew.
    a->script.getDeviceState = DI_OK;
    a->script.state.rgbButtons[2] = 0x80;
    ASSERT_TRUE(WaitFor([&] {
        world.now += BaseJoyInput::kPollPeriodMs;
        return Hold(kKeyA) == 1;
    }));
    EXPECT_EQ(Hold(kKeyB), 1);
}

TEST_F(DeviceFailure, ARestartReleasesWhatAFailedControllerHeld) {
    a->script.state.rgbButtons[2] = 0x80;
    ASSERT_TRUE(WaitFor([&] {
        world.now += BaseJoyInput::kPollPeriodMs;
        return Hold(kKeyA) == 1;
    }));
    a->script.poll = DIERR_NOTACQUIRED;
    ASSERT_TRUE(PollOnce(b->script));
    EXPECT_EQ(Hold(kKeyA), 1);  // within the grace period
    // The host's answer to the device-change notice.
    engine->RestartJoystick();
    EXPECT_EQ(Hold(kKeyA), 0);
    EXPECT_EQ(engine->joyInput.GetDeviceCount(), 2);
    EXPECT_TRUE(engine->joyInput.IsRunning());
}
