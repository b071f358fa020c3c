// Bringing the joystick input up and down against scripted controllers.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "FakeInput.h"
#include "support/WaitFor.h"
#include "RecordingInput.h"
#include "input/ImplJoyInput.h"
#include "input/XInputCache.h"

namespace {

class JoyDiscovery : public testing::Test {
protected:
    FakeController& Add(const wchar_t* name, DWORD data1 = 0x00110022) { return world.AddController(name, data1); }
    FakeController& AddXInput(const wchar_t* name) {
        FakeController& c = world.AddController(name, 0x028E045E);
        world.wmiXInputProducts.push_back(c.instance.guidProduct);
        return c;
    }
    RecordingInput& Make() {
        input = std::make_unique<RecordingInput>(world.System());
        return *input;
    }
    FakeWorld world;
    std::unique_ptr<RecordingInput> input;
};
}  // namespace

TEST_F(JoyDiscovery, NoControllersStartsWithAnEmptyList) {
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    EXPECT_TRUE(in.IsRunning());
    EXPECT_EQ(world.createVersion, 0x0800u);
    EXPECT_EQ(in.GetDeviceCount(), 0);
    std::wstring name, guid;
    EXPECT_FALSE(in.GetDeviceInfo(0, name, guid));
    EXPECT_EQ(in.SetJoyLimits(0, 0, 1, 99, 100, 0, 0), 0);
    EXPECT_TRUE(in.Start());  // already running
    in.Stop();
    EXPECT_FALSE(in.IsRunning());
    EXPECT_EQ(world.directInputRefs, 0);
    in.Stop();  // harmless
}

TEST_F(JoyDiscovery, StartFailsAndUndoesEverything) {
    struct Row { const char* name; bool xinputLoads; HRESULT create, enumerate; };
    const Row rows[] = {{"no XInput library", false, DI_OK, DI_OK},
                        {"no DirectInput", true, E_FAIL, DI_OK},
                        {"enumeration fails", true, DI_OK, DIERR_GENERIC}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        world.controllers.clear();
        Add(L"One");
        Add(L"Two");
        world.xinputLoads = r.xinputLoads;
        world.createResult = r.create;
        world.enumResult = r.enumerate;
        RecordingInput& in = Make();
        EXPECT_FALSE(in.Start());
        EXPECT_FALSE(in.IsRunning());
        EXPECT_EQ(in.GetDeviceCount(), 0);
        EXPECT_EQ(world.directInputRefs, 0);
        for (FakeController& c : world.controllers) EXPECT_EQ(c.script.refs, 0);
        input.reset();
    }
}

TEST_F(JoyDiscovery, AControllerWithoutADeviceIsNotListed) {
    Add(L"Broken").createDevice = DIERR_DEVICENOTREG;
    Add(L"Good");
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    ASSERT_EQ(in.GetDeviceCount(), 1);
    std::wstring name, guid;
    uint8_t attached = 0, isXInput = 9;
    ASSERT_TRUE(in.GetDeviceInfo(0, name, guid, &attached, &isXInput));
    EXPECT_EQ(name, L"Good");
    EXPECT_EQ(guid, GuidText(world.controllers[1].instance.guidProduct));
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(isXInput, 0);
    EXPECT_FALSE(in.GetDeviceInfo(1, name, guid));
}

TEST_F(JoyDiscovery, ADeviceThatFailsToOpenIsListedButHasNoJoystick) {
    struct Row { const char* step; HRESULT DeviceScript::*field; };
    const Row rows[] = {{"format", &DeviceScript::setDataFormat},
                        {"cooperative level", &DeviceScript::setCooperativeLevel},
                        {"capabilities", &DeviceScript::getCapabilities},
                        {"objects", &DeviceScript::enumObjects}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        world.controllers.clear();
        Add(L"Fails").script.*r.field = DIERR_GENERIC;
        Add(L"Opens");
        RecordingInput& in = Make();
        ASSERT_TRUE(in.Start());
        EXPECT_EQ(in.GetDeviceCount(), 2);
        EXPECT_EQ(world.controllers[0].script.refs, 0);  // released at once
        EXPECT_FALSE(in.HasJoystick(0));
        EXPECT_EQ(in.SetJoyLimits(0, 0, 1, 99, 100, 0, 0), 0);
        EXPECT_EQ(in.SetInputSource(0, 0, 1), 0);
        EXPECT_EQ(in.ResetPairSources(0), 0);
        // The host's second device is the first opened joystick.
        ASSERT_EQ(in.SetJoyLimits(1, 6, 1, 99, 100, 0, 0), 1);
        world.controllers[1].script.state.rgbButtons[0] = 1;
        in.Step();
        auto buttons = in.Take(EventKind::Button);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].args[1], 6);
        input.reset();
        EXPECT_EQ(world.controllers[1].script.refs, 0);
    }
}

TEST_F(JoyDiscovery, OpeningSetsFormatCooperationAndAxisProperties) {
    FakeController& c = Add(L"Stick");
    c.script.axisObjects = 2;
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    const DeviceScript& s = world.controllers[0].script;
    EXPECT_EQ(s.dataFormat, &c_dfDIJoystick);
    EXPECT_EQ(s.cooperativeWindow, nullptr);
    EXPECT_EQ(s.cooperativeFlags, 10u);
    ASSERT_EQ(s.properties.size(), 6u);
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis);
        const DWORD id = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(axis);
        const DeviceScript::Property* p = &s.properties[3 * axis];
        EXPECT_EQ(p[0].which, &DIPROP_RANGE);
        EXPECT_EQ(p[0].min, -255);
        EXPECT_EQ(p[0].max, 255);
        EXPECT_EQ(p[1].which, &DIPROP_DEADZONE);
        EXPECT_EQ(p[1].data, 0u);
        EXPECT_EQ(p[2].which, &DIPROP_SATURATION);
        EXPECT_EQ(p[2].data, 10000u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i].object, id);
            EXPECT_EQ(p[i].how, static_cast<DWORD>(DIPH_BYID));
        }
    }
}

// An axis left in DirectInput's default range reads as deflected for ever:
// one axis refusing a property must not leave the axes after it so.
TEST_F(JoyDiscovery, AnAxisThatRefusesAPropertyLeavesTheOtherAxesConfigured) {
    struct Row {
        const char* what;
        int refuseAxis, failPropertyAt;
        int failures;      // refused SetProperty calls
        bool unranged[4];  // axes left in the default range
    };
    const Row rows[] = {
        {"axis 1 refuses everything", 1, -1, 3, {false, true, false, false}},
        {"axis 0 refuses its range", -1, 0, 1, {true, false, false, false}},
        {"axis 1 refuses its dead zone", -1, 4, 1, {false, false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        world.controllers.clear();
        FakeController& c = Add(L"Stick");
        c.script.axisObjects = 4;
        c.script.refuseAxis = r.refuseAxis;
        c.script.failPropertyAt = r.failPropertyAt;
        RecordingInput& in = Make();
        ASSERT_TRUE(in.Start());
        ASSERT_TRUE(in.HasJoystick(0));
        // At rest, only an axis the device kept in its default range reads full.
        in.Step();
        auto v = in.Inputs(0);
        for (int axis = 0; axis < 4; ++axis) {
            SCOPED_TRACE(axis);
            EXPECT_EQ(v[2 * axis], r.unranged[axis] ? 1000 : 0);
            EXPECT_EQ(v[2 * axis + 1], 0);
        }
        const DeviceScript& s = world.controllers[0].script;
        // Every axis was asked for all three, in order.
        ASSERT_EQ(s.properties.size(), 12u);
        for (int axis = 0; axis < 4; ++axis) {
            SCOPED_TRACE(axis);
            const DeviceScript::Property* p = &s.properties[3 * axis];
            EXPECT_EQ(p[0].which, &DIPROP_RANGE);
            EXPECT_EQ(p[1].which, &DIPROP_DEADZONE);
            EXPECT_EQ(p[2].which, &DIPROP_SATURATION);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i].object, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(axis));
        }
        // Each refusal is logged with the device and the property.
        auto traces = in.Traces();
        ASSERT_EQ(static_cast<int>(traces.size()), r.failures);
        for (const std::wstring& t : traces) {
            EXPECT_NE(t.find(L"Stick"), std::wstring::npos) << t.c_str();
            EXPECT_NE(t.find(L"DIPROP_"), std::wstring::npos) << t.c_str();
        }
        in.Stop();
    }
}

TEST_F(JoyDiscovery, XInputUserIndicesGoToTheFirstFourPads) {
    for (int i = 0; i < 5; ++i) AddXInput(L"Pad");
    for (FakeXInputPad& pad : world.pads) {
        pad.capabilitiesResult = ERROR_SUCCESS;
        pad.stateResult = ERROR_SUCCESS;
    }
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    const int expected[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(in.XIndex(i), expected[i]);
        uint8_t isXInput = 0;
        std::wstring name, guid;
        ASSERT_TRUE(in.GetDeviceInfo(i, name, guid, nullptr, &isXInput));
        EXPECT_EQ(isXInput, 1);
    }
    // The fifth pad is read through DirectInput, the others through XInput.
    world.controllers[4].script.state.rgbButtons[3] = 1;
    world.pads[2].state.Gamepad.wButtons = XINPUT_GAMEPAD_Y;
    in.Step();
    EXPECT_EQ(in.Inputs(4)[35], 1);
    EXPECT_EQ(in.Inputs(2)[35], 1);
    EXPECT_GT(world.controllers[4].script.stateReads, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(world.controllers[i].script.stateReads, 0);
}

TEST_F(JoyDiscovery, APadThatDoesNotAnswerLeavesItsUserIndexToTheNext) {
    AddXInput(L"Silent");
    Add(L"Plain");
    AddXInput(L"Answers");
    world.capabilityAnswers = {ERROR_DEVICE_NOT_CONNECTED, ERROR_SUCCESS};
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    EXPECT_EQ(in.XIndex(0), -1);
    EXPECT_EQ(in.XIndex(1), -1);
    EXPECT_EQ(in.XIndex(2), 0);
    EXPECT_EQ(world.capabilityUsers, (std::vector<DWORD>{0, 0}));
}

TEST_F(JoyDiscovery, SettingsFileCachesTheWmiAnswer) {
    struct Row { const wchar_t* stored; bool wmiSays; uint8_t isXInput; int queries; int storedAfter; };
    const Row rows[] = {{nullptr, true, 1, 1, 1}, {nullptr, false, 0, 1, 0}, {L"1", false, 1, 0, 1},
                        {L"7", false, 1, 0, 7},   {L"0", true, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored ? r.stored : L"absent");
        world.controllers.clear();
        world.wmiXInputProducts.clear();
        world.wmiQueries = 0;
        FakeController& c = Add(L"Pad", 0x028E045E);
        const std::wstring key = GuidText(c.instance.guidProduct);
        if (r.wmiSays) world.wmiXInputProducts.push_back(c.instance.guidProduct);
        if (r.stored) WritePrivateProfileStringW(L"XInput", key.c_str(), r.stored, world.settingsPath.c_str());
        RecordingInput& in = Make();
        ASSERT_TRUE(in.Start());
        uint8_t isXInput = 9;
        std::wstring name, guid;
        ASSERT_TRUE(in.GetDeviceInfo(0, name, guid, nullptr, &isXInput));
        EXPECT_EQ(isXInput, r.isXInput);
        EXPECT_EQ(world.wmiQueries, r.queries);
        EXPECT_EQ(ReadXInputFlag(world.settingsPath, key), r.storedAfter);
        // A restart finds the key and asks WMI no more.
        in.Stop();
        ASSERT_TRUE(in.Start());
        EXPECT_EQ(world.wmiQueries, r.queries);
        input.reset();
    }
}

TEST_F(JoyDiscovery, StopReleasesAndUnacquiresAndStartRebuilds) {
    Add(L"A");
    Add(L"B");
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    ASSERT_EQ(in.SetJoyLimits(1, 3, 1, 99, 100, 0, 0), 1);
    for (FakeController& c : world.controllers) EXPECT_EQ(c.script.refs, 1);
    in.Stop();
    for (FakeController& c : world.controllers) {
        EXPECT_EQ(c.script.refs, 0);
        EXPECT_EQ(c.script.unacquireCalls, 1);
    }
    EXPECT_EQ(world.directInputRefs, 0);
    EXPECT_EQ(in.GetDeviceCount(), 0);
    ASSERT_TRUE(in.Start());
    EXPECT_EQ(in.GetDeviceCount(), 2);
    // Rebuilt from the defaults: the ID is gone.
    world.controllers[1].script.state.rgbButtons[0] = 1;
    in.Step();
    auto b = in.Take(EventKind::Button);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].args[1], -1);
}

TEST_F(JoyDiscovery, ADeviceThatNeedsAcquiringIsAcquiredWhileInputIsLost) {
    FakeController& settles = Add(L"Settles");
    settles.script.poll = DIERR_NOTACQUIRED;
    settles.script.acquireLost = 3;
    FakeController& never = Add(L"Never");
    never.script.poll = DIERR_NOTACQUIRED;
    never.script.acquireLost = 1000000;
    FakeController& fine = Add(L"Fine");
    RecordingInput& in = Make();
    ASSERT_TRUE(in.Start());
    EXPECT_EQ(world.controllers[0].script.acquireCalls, 4);
    // A device that never settles does not hold the start up for good.
    EXPECT_GT(world.controllers[1].script.acquireCalls, 1);
    EXPECT_LT(world.controllers[1].script.acquireCalls, 1000);
    EXPECT_EQ(world.controllers[2].script.acquireCalls, 0);
    (void)fine;
}

namespace {
struct Owner {
    std::atomic<int> buttons{0};
    std::atomic<DWORD> buttonThread{0};
    std::atomic<uint32_t> mask{0};
    WPARAM changeW = 0;
    LPARAM changeL = 0;
    void OnXYZRot(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                  int32_t, int32_t, int32_t) {}
    void OnPair(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                int32_t) {}
    void OnSliderTrigger(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void OnPov(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void OnButton(int32_t, int32_t, uint32_t heldMask, const uint8_t*, const int32_t*) {
        mask = heldMask;
        buttonThread = GetCurrentThreadId();
        ++buttons;
    }
    void OnDeviceChange(WPARAM w, LPARAM l) {
        changeW = w;
        changeL = l;
    }
    void OnPumpPass() {}
};
}  // namespace

TEST_F(JoyDiscovery, BoundInputRaisesEventsOnThePumpThread) {
    Add(L"Stick");
    Owner owner;
    ImplJoyInput<Owner> in(&owner, world.System());
    ASSERT_TRUE(in.Start());
    world.controllers[0].script.state.rgbButtons[1] = 1;
    world.now += 15;
    ASSERT_TRUE(WaitFor([&] { return owner.buttons > 0; }));
    EXPECT_EQ(owner.mask.load(), 2u);
    EXPECT_NE(owner.buttonThread.load(), GetCurrentThreadId());
    in.OnDeviceChange(7, 0x1234);
    EXPECT_EQ(owner.changeW, 7u);
    EXPECT_EQ(owner.changeL, 0x1234);
    in.Stop();
}

TEST_F(JoyDiscovery, BoundInputNeedsAnOwner) {
    try {
        ImplJoyInput<Owner> in(nullptr, world.System());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ImplJoyInput, null pointer");
    }
}
