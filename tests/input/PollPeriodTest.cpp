// The host-chosen poll period: the grid follows it at once, and the same
// scripted input gives the same values at the same times on every grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "FakeInput.h"
#include "RecordingInput.h"

namespace {

class PeriodInput : public RecordingInput {
public:
    using RecordingInput::RecordingInput;
    int32_t AxisAverage(int index, int axis) {
        return WithJoystick(index, [axis](JoyDevice* joy) { return joy ? joy->axisAvg[axis] : -1; });
    }
    int32_t AxisWindow(int index, int axis) {
        return WithJoystick(index, [axis](JoyDevice* joy) { return joy ? int32_t(joy->axisWindow[axis]) : -1; });
    }
};

class PollPeriod : public testing::Test {
protected:
    void Start() {
        world.AddController(L"Stick", 0x00110022);
        input = std::make_unique<PeriodInput>(world.System());
        ASSERT_TRUE(input->Start());
        opened = world.controllers[0].script.pollCalls;  // opening polls once
    }
    int Polls() const { return world.controllers[0].script.pollCalls - opened; }
    DIJOYSTATE& State() { return world.controllers[0].script.state; }

    FakeWorld world;
    std::unique_ptr<PeriodInput> input;
    int opened = 0;
};

TEST_F(PollPeriod, TheGridFollowsThePeriodAtOnceAndRefusalsKeepIt) {
    Start();
    EXPECT_EQ(input->PollPeriod(), 15u);
    ASSERT_TRUE(input->SetPollPeriod(4));
    input->Step(3);
    EXPECT_EQ(Polls(), 0);
    input->Step(1);
    EXPECT_EQ(Polls(), 1);
    input->Step(4);
    EXPECT_EQ(Polls(), 2);
    // Refused values change nothing: still 4.
    for (uint32_t bad : {0u, 16u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(input->SetPollPeriod(bad));
        EXPECT_EQ(input->PollPeriod(), 4u);
    }
    input->Step(3);
    EXPECT_EQ(Polls(), 2);
    input->Step(1);
    EXPECT_EQ(Polls(), 3);
    // Finer while running: the next millisecond polls.
    ASSERT_TRUE(input->SetPollPeriod(1));
    for (int i = 0; i < 5; ++i) input->Step(1);
    EXPECT_EQ(Polls(), 8);
    // A stop and a start keep the host's choice.
    input->Stop();
    ASSERT_TRUE(input->Start());
    EXPECT_EQ(input->PollPeriod(), 1u);
}

// What a run shows at one time: a ramping button, a ramping hat direction
// and the windowed average of a deflected axis.
struct Sample {
    int32_t button, hat, averageZ, windowZ;
};
struct Played {
    std::map<uint32_t, Sample> samples;  // at the multiples of kSampleMs
    std::vector<uint32_t> buttonReports;
    std::vector<uint8_t> buttonStates;  // of button 2 in each report
    std::vector<int32_t> buttonPresses;
};

constexpr uint32_t kSampleMs = 60;  // a time every grid below polls at
constexpr uint32_t kPressMs = 60, kReleaseMs = 780, kEndMs = 900;
constexpr int kButtonSlot = 34, kHatRightSlot = 19, kZ = 2;

class SameInputOnEveryGrid : public PollPeriod, public testing::WithParamInterface<std::pair<int32_t, int32_t>> {
protected:
    // The script changes the device just before the poll at its time, which
    // every grid has, so each grid sees the same input at the same moment.
    Played Play(uint32_t period) {
        Played run;
        input->Take();
        EXPECT_TRUE(input->SetPollPeriod(period));
        EXPECT_EQ(input->SetJoyLimits(0, 0, 1, 99, 100, 0, 0), 1);
        EXPECT_EQ(input->SetInputParams(0, 0, 0, 100, 100, GetParam().first, GetParam().second), 1);
        for (uint32_t t = period; t <= kEndMs; t += period) {
            if (t == kPressMs) {
                State().rgbButtons[2] = 0x80;
                State().rgdwPOV[0] = 9000;
                State().lZ = 128;
            }
            if (t == kReleaseMs) State().rgbButtons[2] = 0;
            input->Step(period);
            for (const RecordedEvent& e : input->Take(EventKind::Button)) {
                run.buttonReports.push_back(t);
                run.buttonStates.push_back(e.states[2]);
                run.buttonPresses.push_back(e.presses[2]);
            }
            if (t % kSampleMs == 0) {
                const auto v = input->Inputs(0);
                run.samples[t] = {v[kButtonSlot], v[kHatRightSlot], input->AxisAverage(0, kZ), input->AxisWindow(0, kZ)};
            }
        }
        return run;
    }
};

TEST_P(SameInputOnEveryGrid, RampsRepeatsAndAveragesMatchTheFifteenMillisecondGrid) {
    // One input per grid, each from its own start.
    std::map<uint32_t, Played> runs;
    for (uint32_t period : {15u, 4u, 1u}) {
        input.reset();
        world.controllers.clear();
        world.now = 0;
        Start();
        runs[period] = Play(period);
    }
    const Played& reference = runs[15];
    ASSERT_EQ(reference.samples.size(), kEndMs / kSampleMs);
    // The ramp reaches full within the run, so the reports below include it.
    EXPECT_EQ(reference.samples.at(kReleaseMs - kSampleMs).button, 1000);
    for (uint32_t period : {4u, 1u}) {
        SCOPED_TRACE(testing::Message() << period << " ms");
        const Played& run = runs[period];
        for (const auto& [t, want] : reference.samples) {
            SCOPED_TRACE(testing::Message() << "at " << t << " ms");
            const Sample& got = run.samples.at(t);
            EXPECT_EQ(got.button, want.button);
            EXPECT_EQ(got.hat, want.hat);
            // A sample of the 15 ms grid stands for the 15 ms before it, so
            // that grid counts the deflection from one period earlier: the
            // sums differ by at most one such sample (502 for Z at 128), its
            // share of the window, and a unit of rounding.
            const int32_t oneSample = 502 * 100 / want.windowZ + 1;
            EXPECT_LE(std::abs(got.averageZ - want.averageZ), oneSample) << got.averageZ << " vs " << want.averageZ;
        }
        // Press, full, release at the same times; the repeats while held
        // each come on the grid's first poll more than 250 ms after the last.
        ASSERT_GE(run.buttonReports.size(), 4u);
        EXPECT_EQ(run.buttonReports.front(), kPressMs);
        EXPECT_EQ(run.buttonStates.front(), 2);
        EXPECT_EQ(run.buttonReports.back(), kReleaseMs);
        EXPECT_EQ(run.buttonStates.back(), 1);
        EXPECT_EQ(run.buttonReports.size(), reference.buttonReports.size());
        for (size_t i = 1; i + 1 < run.buttonReports.size(); ++i) {
            const uint32_t gap = run.buttonReports[i] - run.buttonReports[i - 1];
            // Reaching full is reported at once, and is the same time on
            // every grid (the ramp values match above).
            const bool reachedFull = run.buttonPresses[i] == 1000 && run.buttonPresses[i - 1] != 1000;
            EXPECT_TRUE(reachedFull || (gap > 250 && gap <= 250 + period))
                << "report " << i << " after " << gap << " ms";
        }
    }
}

// Ramp start and time: climbs per 15 ms that divide evenly, and one that
// does not (900 * 15 / 350), whose step a 1 ms poll would truncate to 0.
INSTANTIATE_TEST_SUITE_P(Ramps, SameInputOnEveryGrid,
                         testing::Values(std::make_pair(0, 300), std::make_pair(20, 400), std::make_pair(10, 350)));

}  // namespace
