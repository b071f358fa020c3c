// A controller whose reads start failing while one of its buttons holds a
// key: it raises nothing while it fails, the key stays as its last good read
// left it (no spurious release or second press), the other controller goes
// on working, and the first comes back when its reads work again. A restart
// of the joystick routine releases what the failing controller held.
#include <gtest/gtest.h>

#include <windows.h>

#include "config/FunctionOps.h"
#include "config/ProfileOps.h"
#include "frame/OrvMain.h"
#include "frame/ZeroFilled.h"
#include "input/FakeInput.h"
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

TEST_F(DeviceFailure, AFailingControllerKeepsItsLastStateAndTheOtherWorks) {
    a->script.state.rgbButtons[2] = 0x80;
    b->script.state.rgbButtons[3] = 0x80;
    ASSERT_TRUE(Polled(a->script));
    ASSERT_TRUE(WaitFor([&] { return Hold(kKeyA) == 1 && Hold(kKeyB) == 1; }));

    // A fails, and meanwhile its button is let go.
    a->script.getDeviceState = DIERR_INPUTLOST;
    a->script.state.rgbButtons[2] = 0;
    b->script.state.rgbButtons[3] = 0;
    ASSERT_TRUE(Polled(a->script));
    ASSERT_TRUE(WaitFor([&] { return Hold(kKeyB) == 0; }));  // B goes on
    EXPECT_EQ(Hold(kKeyA), 1);  // as A's last good read left it
    b->script.state.rgbButtons[3] = 0x80;
    ASSERT_TRUE(WaitFor([&] { return Hold(kKeyB) == 1; }));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Polled(a->script));
    EXPECT_EQ(Hold(kKeyA), 1);

    // A reads again: its release arrives.
    a->script.getDeviceState = DI_OK;
    ASSERT_TRUE(WaitFor([&] {
        world.now += BaseJoyInput::kPollPeriodMs;
        return Hold(kKeyA) == 0;
    }));
    EXPECT_EQ(Hold(kKeyB), 1);
    a->script.state.rgbButtons[2] = 0x80;
    ASSERT_TRUE(WaitFor([&] {
        world.now += BaseJoyInput::kPollPeriodMs;
        return Hold(kKeyA) == 1;
    }));
}

TEST_F(DeviceFailure, ARestartReleasesWhatAFailedControllerHeld) {
    a->script.state.rgbButtons[2] = 0x80;
    ASSERT_TRUE(WaitFor([&] {
        world.now += BaseJoyInput::kPollPeriodMs;
        return Hold(kKeyA) == 1;
    }));
    a->script.poll = DIERR_NOTACQUIRED;  // unplugged: stays unread until a restart
    ASSERT_TRUE(Polled(b->script));
    EXPECT_EQ(Hold(kKeyA), 1);
    // The host's answer to the device-change notice.
    engine->RestartJoystick();
    EXPECT_EQ(Hold(kKeyA), 0);
    EXPECT_EQ(engine->joyInput.GetDeviceCount(), 2);
    EXPECT_TRUE(engine->joyInput.IsRunning());
}
