// DirectInput change notification: a device that sets its event is polled
// at once, off the grid; one that refuses, and an XInput pad, stay on the
// host's grid; the events live exactly as long as the opened devices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeInput.h"
#include "RecordingInput.h"
#include "support/ProcessCounts.h"

namespace {

constexpr int kButton1 = 0;

class ChangeNotification : public testing::Test {
protected:
    FakeController& AddDirectInput(bool notifies) {
        FakeController& c = world.AddController(L"Stick", 0x00110022);
        c.script.notifies = notifies;
        return c;
    }
    FakeController& AddXInput(int user) {
        FakeController& c = world.AddController(L"Pad", 0x028E045E);
        world.wmiXInputProducts.push_back(c.instance.guidProduct);
        world.pads[user].capabilitiesResult = ERROR_SUCCESS;
        world.pads[user].stateResult = ERROR_SUCCESS;
        // Even if the pad would notify, its XInput reads have no event.
        c.script.notifies = true;
        return c;
    }
    void Start(uint32_t period) {
        input = std::make_unique<RecordingInput>(world.System());
        ASSERT_TRUE(input->Start());
        ASSERT_TRUE(input->SetPollPeriod(period));
        ASSERT_EQ(input->SetJoyLimits(0, 0, 1, 99, 100, 0, 0), 1);
    }
    // Device reads of every kind so far: each poll reads every joystick.
    int Reads() const {
        int n = 0;
        for (const FakeController& c : world.controllers) n += c.script.pollCalls;
        for (const FakeXInputPad& p : world.pads) n += p.stateReads;
        return n;
    }
    // Steps a millisecond at a time until a poll reads; the milliseconds taken.
    int MsToNextPoll(int limit = 40) {
        const int before = Reads();
        for (int ms = 1; ms <= limit; ++ms) {
            input->Step(1);
            if (Reads() != before) return ms;
        }
        return -1;
    }
    DeviceScript& Script(int i = 0) { return world.controllers[i].script; }

    FakeWorld world;
    std::unique_ptr<RecordingInput> input;
};

// Whatever the host's period, a change event polls at once between two
// deadlines, and the grid keeps its deadlines: the next grid poll comes 15 ms
// after the last one, not after the event's.
TEST_F(ChangeNotification, AnEventPollsAtOnceAndTheGridKeepsItsDeadline) {
    for (uint32_t period : {15u, 1u}) {
        SCOPED_TRACE(testing::Message() << "host period " << period << " ms");
        input.reset();
        world.controllers.clear();
        world.instantWait = true;
        AddDirectInput(true);
        Start(period);
        ASSERT_TRUE(Script().notifyEvent);
        // On to a grid poll, then 5 ms into the next step: no poll, and the
        // wait was for the 10 ms left, on the device's event alone (the pump
        // looks at its messages between waits).
        ASSERT_GT(MsToNextPoll(), 0);
        const int afterGrid = Reads();
        input->Step(5);
        EXPECT_EQ(Reads(), afterGrid);
        EXPECT_EQ(world.lastWaitMs.load(), 10u);
        EXPECT_EQ(world.lastWaitCount.load(), 1u);
        EXPECT_EQ(world.lastWakeMask.load(), 0u);
        input->Take();
        // A press signalled 6 ms after the grid poll is read by this pass.
        Script().state.rgbButtons[kButton1] = 0x80;
        Script().Changed();
        input->Step(1);
        EXPECT_EQ(Reads(), afterGrid + 1);
        const auto buttons = input->Take(EventKind::Button);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].states[kButton1], 2);
        // The grid's next poll is still 15 ms after its last one.
        EXPECT_EQ(MsToNextPoll(), 9);
    }
}

// The grid's step: the host's period while any opened joystick cannot
// notify, 15 ms while every one does; the wait covers the events there are.
TEST_F(ChangeNotification, TheGridFollowsTheHostOnlyWhileSomeJoystickCannotNotify) {
    enum Kind { Notifying, Refusing, XInputPad };
    struct Row {
        const char* name;
        std::vector<Kind> joysticks;
        uint32_t period;
        int gridMs;
        DWORD events;
    };
    const Row rows[] = {
        {"a notifying pad at 1 ms", {Notifying}, 1, 15, 1},
        {"a notifying pad at 4 ms", {Notifying}, 4, 15, 1},
        {"two notifying pads at 1 ms", {Notifying, Notifying}, 1, 15, 2},
        {"a refusing pad at 4 ms", {Refusing}, 4, 4, 0},
        {"a refusing pad at 1 ms", {Refusing}, 1, 1, 0},
        {"a notifying and a refusing pad", {Notifying, Refusing}, 4, 4, 1},
        {"a notifying pad and an XInput pad", {Notifying, XInputPad}, 4, 4, 1},
        {"an XInput pad alone", {XInputPad}, 4, 4, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        input.reset();
        world.controllers.clear();
        world.wmiXInputProducts.clear();
        for (FakeXInputPad& p : world.pads) p = FakeXInputPad{};
        world.instantWait = true;
        int users = 0;
        for (Kind k : r.joysticks) {
            if (k == XInputPad) AddXInput(users++);
            else AddDirectInput(k == Notifying);
        }
        Start(r.period);
        ASSERT_GT(MsToNextPoll(), 0);  // onto the grid
        EXPECT_EQ(MsToNextPoll(), r.gridMs);
        EXPECT_EQ(MsToNextPoll(), r.gridMs);
        if (r.gridMs > 1) {
            EXPECT_EQ(world.lastWaitCount.load(), r.events);
        }
        for (size_t i = 0; i < r.joysticks.size(); ++i) {
            SCOPED_TRACE(i);
            // XInput pads are not even asked.
            if (r.joysticks[i] == XInputPad) {
                EXPECT_EQ(Script(int(i)).FirstCall(DeviceCall::SetEvent), -1);
            }
            EXPECT_EQ(Script(int(i)).notifyEvent != nullptr, r.joysticks[i] == Notifying);
        }
    }
}

// DirectInput takes an event only from an unacquired device (the fake
// refuses one after Acquire, as DirectInput does), and the device must let go
// of it before it is released and the event closed.
TEST_F(ChangeNotification, TheEventIsSetBeforeAcquireAndTakenBackBeforeRelease) {
    AddDirectInput(true);
    Script().acquired = false;  // so opening acquires it
    Start(15);
    DeviceScript& s = Script();
    ASSERT_TRUE(s.notifyEvent);
    const int set = s.FirstCall(DeviceCall::SetEvent);
    const int acquire = s.FirstCall(DeviceCall::Acquire);
    ASSERT_GE(set, 0);
    ASSERT_GE(acquire, 0);
    EXPECT_LT(set, acquire);
    input->Stop();
    EXPECT_FALSE(s.notifyEvent);
    const int cleared = s.FirstCall(DeviceCall::ClearEvent);
    ASSERT_GE(cleared, 0);
    // Unacquired first: DirectInput refuses the change while acquired.
    int unacquire = -1;
    for (int i = acquire; i < s.callCount && i < DeviceScript::kCallLog; ++i)
        if (s.calls[i] == DeviceCall::Unacquire) unacquire = i;
    EXPECT_LT(unacquire, cleared);
    EXPECT_LT(cleared, s.FirstCall(DeviceCall::Release));
    EXPECT_EQ(s.refs, 0);
}

// A device that refuses is asked once and then left alone: no clearing, and
// nothing traced per poll.
TEST_F(ChangeNotification, ARefusingDeviceIsNotAskedAgain) {
    AddDirectInput(false);
    Start(15);
    world.instantWait = true;
    for (int i = 0; i < 60; ++i) input->Step(1);
    const std::vector<std::wstring> traces = input->Traces();
    input->Stop();
    int sets = 0, clears = 0;
    const DeviceScript& s = Script();
    for (int i = 0; i < s.callCount && i < DeviceScript::kCallLog; ++i) {
        sets += s.calls[i] == DeviceCall::SetEvent;
        clears += s.calls[i] == DeviceCall::ClearEvent;
    }
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(clears, 0);
    EXPECT_TRUE(traces.empty());
}

// Stop and Start give each opening a fresh event and close the last one:
// the process's handle count comes back to where it was.
TEST_F(ChangeNotification, RestartsLeaveNoEventBehind) {
    AddDirectInput(true);
    AddDirectInput(true);
    input = std::make_unique<RecordingInput>(world.System());
    // One start first, so whatever a start opens once for good is counted.
    ASSERT_TRUE(input->Start());
    input->Stop();
    const DWORD before = OpenHandleCount();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(input->Start());
        ASSERT_TRUE(Script(0).notifyEvent);
        ASSERT_TRUE(Script(1).notifyEvent);
        const HANDLE held = Script(0).notifyEvent;
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(held, &flags));
        input->Stop();
        EXPECT_FALSE(Script(0).notifyEvent);
        EXPECT_FALSE(Script(1).notifyEvent);
        EXPECT_FALSE(GetHandleInformation(held, &flags));  // closed
    }
    EXPECT_EQ(OpenHandleCount(), before);
}

// On the pump thread with the real wait and a clock that stands still (so
// the grid never comes due), only the device's event can bring the poll.
TEST_F(ChangeNotification, ThePumpPollsWhenTheEventFiresWithTheGridNeverDue) {
    AddDirectInput(true);
    input = std::make_unique<RecordingInput>(world.System(), /*ownPolls=*/false);
    ASSERT_TRUE(input->Start());
    ASSERT_EQ(input->SetJoyLimits(0, 0, 1, 99, 100, 0, 0), 1);
    ASSERT_TRUE(Script().notifyEvent);
    const DWORD pump = [&] {
        Script().state.rgbButtons[kButton1] = 0x80;
        Script().Changed();
        for (int i = 0; i < 5000; ++i) {
            for (const RecordedEvent& e : input->Take(EventKind::Button))
                if (e.states[kButton1] == 2) return e.thread;
            Sleep(1);
        }
        return DWORD(0);
    }();
    EXPECT_NE(pump, 0u) << "the press was never polled";
    EXPECT_NE(pump, GetCurrentThreadId());
    // Released the same way.
    Script().state.rgbButtons[kButton1] = 0;
    Script().Changed();
    bool released = false;
    for (int i = 0; i < 5000 && !released; ++i) {
        for (const RecordedEvent& e : input->Take(EventKind::Button)) released |= e.states[kButton1] == 1;
        if (!released) Sleep(1);
    }
    EXPECT_TRUE(released);
}

}  // namespace
