// The poll driven poll by poll: scripted devices, the fake clock, and the
// events as the owner receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeInput.h"
#include "RecordingInput.h"

namespace {
constexpr int kXPos = 0, kXNeg = 1, kYPos = 2, kYNeg = 3;

class JoyPoll : public testing::Test {
protected:
    FakeController& AddDirectInput(const wchar_t* name = L"Stick") { return world.AddController(name, 0x00110022); }
    FakeController& AddXInput(const wchar_t* name, int user) {
        FakeController& c = world.AddController(name, 0x028E045E);
        world.wmiXInputProducts.push_back(c.instance.guidProduct);
        world.pads[user].capabilitiesResult = ERROR_SUCCESS;
        world.pads[user].stateResult = ERROR_SUCCESS;
        return c;
    }
    void Start() {
        input = std::make_unique<RecordingInput>(world.System());
        ASSERT_TRUE(input->Start());
    }
    // Full scale and unit multiplier, so event values equal the logical ones.
    void Unity(int index = 0, int32_t joyId = 0) {
        ASSERT_EQ(input->SetJoyLimits(index, joyId, 1, 99, 100, 0, 0), 1);
        ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 0, 0), 1);
    }
    DIJOYSTATE& State(int i = 0) { return world.controllers[i].script.state; }
    DeviceScript& Script(int i = 0) { return world.controllers[i].script; }

    FakeWorld world;
    std::unique_ptr<RecordingInput> input;
};

std::vector<int32_t> Args(std::initializer_list<int32_t> v) { return v; }
}  // namespace

TEST_F(JoyPoll, DirectInputAxesFillBothHalves) {
    AddDirectInput();
    Start();
    struct Row { LONG raw; int32_t positive, negative; };
    const Row rows[] = {{128, 502, 0}, {-255, 0, 1000}, {255, 1000, 0}, {2, 0, 0}, {-3, 0, 2}, {0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        DIJOYSTATE& s = State();
        s.lX = s.lY = s.lZ = s.lRx = s.lRy = s.lRz = s.rglSlider[0] = s.rglSlider[1] = r.raw;
        input->Step();
        auto v = input->Inputs(0);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(v[2 * k], r.positive);
            EXPECT_EQ(v[2 * k + 1], r.negative);
        }
    }
}

TEST_F(JoyPoll, XInputPadReadsThumbsTriggersButtonsAndInvertsY) {
    AddXInput(L"Pad", 0);
    Start();
    ASSERT_EQ(input->XIndex(0), 0);
    Unity();
    XINPUT_GAMEPAD& g = world.pads[0].state.Gamepad;
    g.sThumbLX = -32768;
    g.sThumbLY = 32767;  // full up
    g.sThumbRX = 16384;
    g.sThumbRY = -16384;  // half down
    g.bLeftTrigger = 255;
    g.bRightTrigger = 128;
    g.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | 0x0400 | XINPUT_GAMEPAD_DPAD_DOWN;
    input->Step();
    auto v = input->Inputs(0);
    EXPECT_EQ(v[kXPos], 0);
    EXPECT_EQ(v[kXNeg], 1000);
    EXPECT_EQ(v[kYPos], 0);
    EXPECT_EQ(v[kYNeg], 1000);
    EXPECT_EQ(v[6], 500);
    EXPECT_EQ(v[7], 0);
    EXPECT_EQ(v[8], 500);
    EXPECT_EQ(v[9], 0);
    EXPECT_EQ(v[12], 1000);
    EXPECT_EQ(v[14], 502);
    EXPECT_EQ(v[32], 1);  // A, first ramp value
    EXPECT_EQ(v[39], 1);  // start
    EXPECT_EQ(v[42], 1);  // guide, through the extended call
    EXPECT_EQ(v[33], 0);
    EXPECT_EQ(v[17], 1);  // D-pad down
    EXPECT_EQ(v[16], 0);
    EXPECT_EQ(world.extendedReads, 1);
    auto xyz = input->Take(EventKind::XYZRot);
    ASSERT_EQ(xyz.size(), 1u);
    // Up is negative on the logical Y axis.
    EXPECT_EQ(xyz[0].args[2], -707);
    EXPECT_EQ(xyz[0].args[3], -707);
    EXPECT_EQ(xyz[0].args[5], 500);
    EXPECT_EQ(xyz[0].args[6], 500);
}

TEST_F(JoyPoll, GuideButtonNeedsTheExtendedCall) {
    world.extendedGetState = false;
    AddXInput(L"Pad", 0);
    Start();
    world.pads[0].state.Gamepad.wButtons = 0x0400 | XINPUT_GAMEPAD_B;
    input->Step();
    auto v = input->Inputs(0);
    EXPECT_EQ(v[42], 0);
    EXPECT_EQ(v[33], 1);
    EXPECT_EQ(world.pads[0].stateReads, 1);
    EXPECT_EQ(world.extendedReads, 0);
}

TEST_F(JoyPoll, HatsPressOnlyAtTheEightAngles) {
    AddDirectInput();
    Start();
    Unity();
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 100, 0), 1);  // presses are full at once
    struct Row { DWORD pov; int32_t up, down, left, right; int32_t dirs; };
    const Row rows[] = {{2250, 0, 0, 0, 0, 0},           {4500, 1000, 0, 0, 1000, 9}, {18000, 0, 1000, 0, 0, 2},
                        {0xFFFFFFFF, 0, 0, 0, 0, 0},     {27000, 0, 0, 1000, 0, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pov);
        State().rgdwPOV[1] = r.pov;
        input->Step();
        auto v = input->Inputs(0);
        EXPECT_EQ(v[20], r.up);
        EXPECT_EQ(v[21], r.down);
        EXPECT_EQ(v[22], r.left);
        EXPECT_EQ(v[23], r.right);
        auto pov = input->Take(EventKind::Pov);
        if (r.dirs == 0 && r.pov == 2250) {
            EXPECT_TRUE(pov.empty());
        } else {
            ASSERT_EQ(pov.size(), 1u);
            EXPECT_EQ(pov[0].args, Args({0, 0, 0, r.dirs, 0, 0, 0, r.dirs ? 1000 : 0, 0, 0}));
        }
    }
}

TEST_F(JoyPoll, ButtonRampOverPolls) {
    AddDirectInput();
    Start();
    struct Row { int32_t rampStart, rampTime; int32_t values[3]; };
    const Row rows[] = {{0, 0, {1, 1000, 1000}}, {100, 200, {1000, 1000, 1000}}, {0, 150, {1, 101, 201}},
                        {40, 90, {400, 500, 600}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rampStart << "/" << r.rampTime);
        ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, r.rampStart, r.rampTime), 1);
        State().rgbButtons[2] = 0x80;
        for (int32_t expected : r.values) {
            input->Step();
            EXPECT_EQ(input->Inputs(0)[34], expected);
        }
        State().rgbButtons[2] = 0;
        input->Step();
        EXPECT_EQ(input->Inputs(0)[34], 0);
    }
}

TEST_F(JoyPoll, HeldButtonIsReportedEvery250MsAndReleaseOnce) {
    AddDirectInput();
    Start();
    Unity(0, 2);
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 100, 0), 1);
    State().rgbButtons[4] = 1;
    input->Step();
    auto first = input->Take(EventKind::Button);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].args, Args({0, 2, 1 << 4}));
    EXPECT_EQ(first[0].states[4], 2);
    EXPECT_EQ(first[0].presses[4], 1000);
    std::vector<int> reportedAt;
    for (int poll = 1; poll <= 40; ++poll) {
        input->Step();
        for (const RecordedEvent& e : input->Take(EventKind::Button)) {
            EXPECT_EQ(e.states[4], 3);
            EXPECT_EQ(e.presses[4], 1000);
            reportedAt.push_back(poll);
        }
    }
    // More than 250 ms after the last report: 17 polls of 15 ms.
    EXPECT_EQ(reportedAt, (std::vector<int>{17, 34}));

    State().rgbButtons[4] = 0;
    input->Step();
    auto released = input->Take(EventKind::Button);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].args, Args({0, 2, 0}));
    EXPECT_EQ(released[0].states[4], 1);
    EXPECT_EQ(released[0].presses[4], 0);
    input->Step();
    EXPECT_TRUE(input->Take(EventKind::Button).empty());
    // The next report shows it idle.
    State().rgbButtons[0] = 1;
    input->Step();
    auto next = input->Take(EventKind::Button);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].states[4], 0);
    EXPECT_EQ(next[0].states[0], 2);
}

TEST_F(JoyPoll, RampingButtonIsReportedAgainWhenItReachesFull) {
    AddDirectInput();
    Start();
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 0, 150), 1);
    State().rgbButtons[0] = 1;
    std::vector<int> reportedAt;
    for (int poll = 1; poll <= 14; ++poll) {
        input->Step();
        if (!input->Take(EventKind::Button).empty()) reportedAt.push_back(poll);
    }
    // 1, 101, ..., 901 and 1000 on the eleventh poll.
    EXPECT_EQ(reportedAt, (std::vector<int>{1, 11}));
}

TEST_F(JoyPoll, DeflectedAxisIsReportedAgainCentredNever) {
    AddDirectInput(L"Deflected");
    AddDirectInput(L"Centred");
    Start();
    Unity(0, 4);
    Unity(1, 9);
    State(0).lZ = 128;
    std::vector<int> reportedAt;
    for (int poll = 1; poll <= 30; ++poll) {
        input->Step();
        for (const RecordedEvent& e : input->Take(EventKind::XYZRot)) {
            ASSERT_EQ(e.args[1], 4);  // the centred stick never reports
            EXPECT_EQ(e.args[4], 502);
            reportedAt.push_back(poll);
        }
    }
    // The window passes 250 ms after 17 polls and is halved to 127 ms, then
    // passes it again 9 polls later.
    EXPECT_EQ(reportedAt, (std::vector<int>{1, 17, 26}));
}

TEST_F(JoyPoll, PairAtFullDiagonal) {
    AddDirectInput();
    Start();
    ASSERT_EQ(input->SetJoyLimits(0, 1, 1, 99, 200, 0, 0), 1);
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 0, 0), 1);
    State().lX = 255;
    State().lY = 255;
    State().lRx = 255;
    input->Step();
    auto pairs = input->Take(EventKind::Pair);
    ASSERT_EQ(pairs.size(), 1u);
    // Pair 0 scaled but not limited, pair 1 limited; length 1000, angle 450;
    // speed: 1000 of distance in 15 ms.
    EXPECT_EQ(pairs[0].args, Args({0, 1, 2000, 2000, 1000, 0, 450, 67, 1000, 0, 67, 1000}));
}

TEST_F(JoyPoll, StickEventsLimitAndScale) {
    AddDirectInput();
    Start();
    ASSERT_EQ(input->SetJoyLimits(0, 3, 1, 99, 200, 0, 0), 1);
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 50, 0, 0), 1);
    State().lX = 255;
    State().lY = -255;
    State().lZ = -128;
    State().lRz = 255;
    State().rglSlider[0] = 128;
    input->Step();
    auto all = input->Take();
    ASSERT_GE(all.size(), 2u);
    ASSERT_EQ(all[0].kind, EventKind::XYZRot);
    // (1000, -1000) limited to (707, -707); factor 50 % x 200 % = 1.
    EXPECT_EQ(all[0].args, Args({0, 3, 707, -707, -502, 0, 0, 1000, 6666, -6666, -3346, 0, 0, 6666}));
    const RecordedEvent* slider = nullptr;
    for (const RecordedEvent& e : all)
        if (e.kind == EventKind::SliderTrigger) slider = &e;
    ASSERT_TRUE(slider);
    // Sliders are not scaled.
    EXPECT_EQ(slider->args, Args({0, 3, 502, 0, 3346, 0}));
}

TEST_F(JoyPoll, WithoutLimitsTheStickValuesAreZero) {
    AddDirectInput();
    Start();
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 0, 0), 1);
    State().lX = 255;
    input->Step();
    auto xyz = input->Take(EventKind::XYZRot);
    ASSERT_EQ(xyz.size(), 1u);
    EXPECT_EQ(xyz[0].args, Args({0, -1, 0, 0, 0, 0, 0, 0, 6666, 0, 0, 0, 0, 0}));
}

TEST_F(JoyPoll, RotationTurnsRightIntoUp) {
    AddDirectInput();
    Start();
    ASSERT_EQ(input->SetJoyLimits(0, 0, 1, 99, 100, 90, -90), 1);
    ASSERT_EQ(input->SetInputParams(0, 0, 0, 100, 100, 0, 0), 1);
    State().lX = 255;
    State().lRx = 255;
    input->Step();
    auto all = input->Take();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].args, Args({0, 0, 0, -1000, 0, 0, 1000, 0, 6666, 0, 0, 6666, 0, 0}));
    EXPECT_EQ(all[1].args, Args({0, 0, 0, -1000, 0, 1000, -900, 67, 1000, 900, 67, 1000}));
}

TEST_F(JoyPoll, LogicalDeadZonesPerAxisGroup) {
    AddDirectInput();
    Start();
    Unity();
    struct Row { int32_t stick, right, z, saturation; int32_t x, z_, rx; };
    // Slot values 502 (raw 128) on X, Z and Rx.
    const Row rows[] = {{0, 0, 0, 100, 502, 502, 502},
                        {10, 0, 0, 100, 447, 502, 502},
                        {0, 10, 0, 100, 502, 502, 447},
                        {0, 0, 10, 50, 1000, 893, 1000},
                        {60, 0, 0, 100, 0, 502, 502}};
    State().lX = State().lZ = State().lRx = 128;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.stick << "/" << r.right << "/" << r.z << "/" << r.saturation);
        ASSERT_EQ(input->SetInputParams(r.stick, r.right, r.z, r.saturation, 100, 0, 0), 1);
        // Move away and back so every row reports.
        State().lY = 255;
        input->Step();
        input->Take();
        State().lY = 0;
        input->Step();
        auto xyz = input->Take(EventKind::XYZRot);
        ASSERT_EQ(xyz.size(), 1u);
        EXPECT_EQ(xyz[0].args[2], r.x);
        EXPECT_EQ(xyz[0].args[4], r.z_);
        EXPECT_EQ(xyz[0].args[5], r.rx);
    }
}

TEST_F(JoyPoll, SourceMapRemapsAxesAndButtons) {
    AddDirectInput();
    Start();
    Unity();
    EXPECT_EQ(input->SetInputSource(0, 64, 0), 0);
    EXPECT_EQ(input->SetInputSource(0, 0, 64), 0);
    EXPECT_EQ(input->SetInputSource(0, 63, 0), 1);
    EXPECT_EQ(input->ResetInputSources(0), 1);
    // X positive half from Rx's, button 1 from button 2.
    ASSERT_EQ(input->SetInputSource(0, 0, 6), 1);
    ASSERT_EQ(input->SetInputSource(0, 32, 33), 1);
    State().lRx = 128;
    State().rgbButtons[1] = 1;
    input->Step();
    auto all = input->Take();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].kind, EventKind::XYZRot);
    EXPECT_EQ(all[0].args[2], 502);
    EXPECT_EQ(all[0].args[5], 502);
    ASSERT_EQ(all.back().kind, EventKind::Button);
    EXPECT_EQ(all.back().args[2], 0x3);
    ASSERT_EQ(input->ResetInputSources(0), 1);
    input->Step();
    auto button = input->Take(EventKind::Button);
    ASSERT_EQ(button.size(), 1u);
    EXPECT_EQ(button[0].args[2], 0x2);
    EXPECT_EQ(button[0].states[0], 1);
}

TEST_F(JoyPoll, PairSourcesAndTheirReset) {
    AddDirectInput();
    Start();
    Unity();
    EXPECT_EQ(input->SetPairSources(0, 2, 0, 2), 0);
    EXPECT_EQ(input->SetPairSources(0, 0, 64, 2), 0);
    // Pair 1 reads Z (x) and slider 0 (y).
    ASSERT_EQ(input->SetPairSources(0, 1, 4, 12), 1);
    State().lZ = 255;
    State().rglSlider[0] = -255;
    input->Step();
    auto pairs = input->Take(EventKind::Pair);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].args[4], 1000);
    EXPECT_EQ(pairs[0].args[5], -1000);
    // Reset: pair 0 = X, Y, pair 1 x = Ry, pair 1 y stays slider 0.
    ASSERT_EQ(input->ResetPairSources(0), 1);
    State().lZ = 0;
    State().lRy = 128;
    input->Step();
    pairs = input->Take(EventKind::Pair);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].args[4], 502);
    EXPECT_EQ(pairs[0].args[5], -1000);
}

enum class ReadFault { Poll, State, XInput };

class JoyPollFault : public JoyPoll, public testing::WithParamInterface<ReadFault> {};

// Polls of a read failing this long stay within the grace period.
constexpr int kGlitchPolls = 10;
static_assert(kGlitchPolls * BaseJoyInput::kPollPeriodMs < BaseJoyInput::kReadGraceMs, "a glitch");

TEST_P(JoyPollFault, AShortFailureRaisesNothingAndKeepsValues) {
    const ReadFault fault = GetParam();
    const bool xinput = fault == ReadFault::XInput;
    if (xinput) {
        AddXInput(L"Pad", 0);
    } else {
        AddDirectInput();
    }
    Start();
    Unity();
    State().lX = 128;
    State().rgbButtons[0] = 1;
    world.pads[0].state.Gamepad.sThumbLX = 16384;
    world.pads[0].state.Gamepad.wButtons = XINPUT_GAMEPAD_A;
    input->Step();
    auto before = input->Inputs(0);
    ASSERT_FALSE(input->Take().empty());
    if (fault == ReadFault::Poll) Script().poll = DIERR_NOTACQUIRED;
    if (fault == ReadFault::State) Script().getDeviceState = DIERR_INPUTLOST;
    if (xinput) world.pads[0].stateResult = ERROR_DEVICE_NOT_CONNECTED;
    State().lX = -255;
    State().rgbButtons[0] = 0;
    world.pads[0].state.Gamepad.sThumbLX = -32768;
    world.pads[0].state.Gamepad.wButtons = 0;
    for (int i = 0; i < kGlitchPolls; ++i) input->Step();
    EXPECT_TRUE(input->Take().empty());
    EXPECT_EQ(input->Inputs(0), before);
    // DirectInput asks for a new Acquire after these two answers.
    if (!xinput) {
        EXPECT_EQ(Script().acquireCalls, kGlitchPolls);
    }
    Script().poll = DI_OK;
    Script().getDeviceState = DI_OK;
    world.pads[0].stateResult = ERROR_SUCCESS;
    input->Step();
    EXPECT_FALSE(input->Take().empty());
    EXPECT_EQ(input->Inputs(0)[kXNeg], 1000);
    EXPECT_EQ(input->Inputs(0)[32], 0);
}

TEST_P(JoyPollFault, AFailureBeyondTheGraceReleasesEverythingOnceAndAReturnPressesAgain) {
    const ReadFault fault = GetParam();
    const bool xinput = fault == ReadFault::XInput;
    if (xinput) {
        AddXInput(L"Pad", 0);
    } else {
        AddDirectInput();
    }
    Start();
    Unity(0, 7);
    State().lX = 255;
    State().rgdwPOV[0] = 9000;
    State().rgbButtons[0] = 1;
    State().rgbButtons[5] = 1;
    XINPUT_GAMEPAD& pad = world.pads[0].state.Gamepad;
    pad.sThumbLX = 32767;
    pad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_LEFT_SHOULDER;
    const uint32_t held = xinput ? (1u << 0 | 1u << 4) : (1u << 0 | 1u << 5);
    input->Step();
    input->Step();
    input->Take();
    if (fault == ReadFault::Poll) Script().poll = DIERR_NOTACQUIRED;
    if (fault == ReadFault::State) Script().getDeviceState = DIERR_INPUTLOST;
    if (xinput) world.pads[0].stateResult = ERROR_DEVICE_NOT_CONNECTED;

    // Nothing within the grace period, then one release of every input.
    uint32_t failedFor = 0;
    while (failedFor <= BaseJoyInput::kReadGraceMs) {
        EXPECT_TRUE(input->Take().empty()) << "after " << failedFor << " ms";
        input->Step();
        failedFor += BaseJoyInput::kPollPeriodMs;
    }
    input->Step();
    auto buttons = input->Take(EventKind::Button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].args[1], 7);
    EXPECT_EQ(buttons[0].args[2], 0);
    for (int j = 0; j < 32; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(buttons[0].states[j], (held >> j) & 1u ? 1 : 0);
        EXPECT_EQ(buttons[0].presses[j], 0);
    }
    auto v = input->Inputs(0);
    EXPECT_EQ(std::count(v.begin(), v.end(), 0), 64) << "every input slot at rest";
    // Then it stays at rest, its buttons idle.
    for (int i = 0; i < 20; ++i) input->Step();
    for (const RecordedEvent& e : input->Take()) {
        if (e.kind == EventKind::Button) ADD_FAILURE() << "a second release";
        if (e.kind == EventKind::Pov) ADD_FAILURE() << "a hat again";
    }

    // Back with the same inputs held: a fresh press.
    Script().poll = DI_OK;
    Script().getDeviceState = DI_OK;
    world.pads[0].stateResult = ERROR_SUCCESS;
    input->Step();
    buttons = input->Take(EventKind::Button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(buttons[0].args[2]), held);
    for (int j = 0; j < 32; ++j) EXPECT_EQ(buttons[0].states[j], (held >> j) & 1u ? 2 : 0) << j;
    EXPECT_EQ(input->Inputs(0)[kXPos], 1000);
}

INSTANTIATE_TEST_SUITE_P(Reads, JoyPollFault, testing::Values(ReadFault::Poll, ReadFault::State, ReadFault::XInput));

TEST_F(JoyPoll, PairSpeedKeepsItsValueWhenNoTimePassed) {
    AddDirectInput();
    Start();
    Unity();
    State().lX = 255;
    input->Step(30);  // 1000 in 30 ms: speed 33
    auto first = input->Take(EventKind::Pair);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].args[7], 33);
    // The grid is one step behind: the next idle call polls at once, in the
    // same millisecond.
    State().lX = 0;
    input->Step(0);
    auto second = input->Take(EventKind::Pair);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].args[2], 0);
    EXPECT_EQ(second[0].args[7], 33);
}

TEST_F(JoyPoll, LongStallKeepsTheAverageWindowValid) {
    AddDirectInput();
    Start();
    Unity();
    State().lX = 255;
    input->Step();  // window 15 ms
    input->Take();
    // 15 + 65521 would wrap a 16-bit window to exactly 0.
    input->Step(65521);
    auto xyz = input->Take(EventKind::XYZRot);
    ASSERT_EQ(xyz.size(), 1u);
    // Sum 2000 over the window held at 65535 ms.
    EXPECT_EQ(xyz[0].args[8], 3);
    // The halved window shrinks back below 250 ms poll by poll; the average
    // stays a true average of a 1000 deflection throughout.
    for (int i = 0; i < 12; ++i) {
        input->Step();
        for (const RecordedEvent& e : input->Take(EventKind::XYZRot)) {
            EXPECT_GE(e.args[8], 0);
            EXPECT_LE(e.args[8], 1000 * 100 / 15);
        }
    }
}

TEST_F(JoyPoll, TickKeepsTheFifteenMillisecondGrid) {
    AddDirectInput();
    Start();
    const int opened = Script().pollCalls;  // opening polls once
    input->Step(10);
    EXPECT_EQ(Script().pollCalls - opened, 0);
    input->Step(5);
    EXPECT_EQ(Script().pollCalls - opened, 1);
    input->Step(14);
    EXPECT_EQ(Script().pollCalls - opened, 1);
    input->Step(1);
    EXPECT_EQ(Script().pollCalls - opened, 2);
    // After a stall of 100 ms the grid catches up on consecutive idle calls:
    // deadlines at +15 .. +90 fall within it.
    input->Step(100);
    for (int i = 0; i < 10; ++i) input->Step(0);
    EXPECT_EQ(Script().pollCalls - opened, 2 + 6);
}

TEST_F(JoyPoll, EventsCarryTheJoystickIdInOrder) {
    AddDirectInput(L"A");
    AddDirectInput(L"B");
    Start();
    Unity(0, 5);
    Unity(1, 7);
    for (int i = 0; i < 2; ++i) {
        State(i).lX = 255;
        State(i).rglSlider[1] = 255;
        State(i).rgdwPOV[0] = 0;
        State(i).rgbButtons[0] = 1;
    }
    input->Step();
    auto all = input->Take();
    ASSERT_EQ(all.size(), 10u);
    const EventKind order[] = {EventKind::XYZRot, EventKind::Pair, EventKind::SliderTrigger, EventKind::Pov,
                               EventKind::Button};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].kind, order[i % 5]);
        EXPECT_EQ(all[i].args[0], 0);
        EXPECT_EQ(all[i].args[1], i < 5 ? 5 : 7);
    }
}

// A pad that drops out comes back unacquired: DirectInput then answers "not
// acquired" until it is acquired again, and only the engine can do that.
TEST_F(JoyPoll, APadThatComesBackUnacquiredIsAcquiredAndReadAgain) {
    struct Row {
        const char* what;
        uint32_t awayMs;
        bool released;  // the held button was let go meanwhile
    };
    const Row rows[] = {{"a glitch", 2 * BaseJoyInput::kPollPeriodMs, false}, {"a long absence", 1000, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        world.controllers.clear();
        AddDirectInput();
        Start();
        Unity();
        DeviceScript& s = Script();
        s.state.rgbButtons[2] = 1;
        input->Step();
        input->Take();
        s.unplugged = true;
        for (uint32_t t = 0; t < r.awayMs; t += BaseJoyInput::kPollPeriodMs) input->Step();
        EXPECT_FALSE(s.acquired);
        const int asked = s.acquireCalls;
        EXPECT_GT(asked, 0) << "re-acquired while away";
        auto away = input->Take(EventKind::Button);
        EXPECT_EQ(away.size(), r.released ? 1u : 0u);
        // Back, still unacquired, the button still held.
        s.unplugged = false;
        input->Step();
        EXPECT_TRUE(s.acquired);
        EXPECT_EQ(s.acquireCalls, asked + 1);
        EXPECT_EQ(input->Inputs(0)[34], r.released ? 1 : 1000) << "read in the poll that acquired it";
        auto back = input->Take(EventKind::Button);
        if (r.released) {
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0].states[2], 2) << "pressed again";
        } else {
            // Only the climb of the held press (state 3) may be reported.
            for (const RecordedEvent& e : back) EXPECT_EQ(e.states[2], 3) << "a glitch released or pressed again";
        }
        // Other read failures are not met with Acquire.
        s.getDeviceState = DIERR_GENERIC;
        input->Step();
        EXPECT_EQ(s.acquireCalls, asked + 1);
        input->Stop();
    }
}
