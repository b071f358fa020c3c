// The output's own threads: the 5 ms worker and the 50 ms reporter, waited
// on by condition with generous time-outs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "OutputFakes.h"
#include "support/WaitFor.h"
#include "frame/BaseThread.h"
#include "output/OrvKeyMse.h"

namespace {
std::vector<std::string> Flatten(const std::vector<std::vector<INPUT>>& calls) {
    std::vector<std::string> events;
    for (const auto& call : calls) events.push_back(Describe(call));
    return events;
}

auto Contains(std::vector<std::string> wanted) {
    return [wanted](const std::vector<std::vector<INPUT>>& calls) {
        auto events = Flatten(calls);
        return std::search(events.begin(), events.end(), wanted.begin(), wanted.end()) != events.end();
    };
}

class OutputThreads : public ::testing::Test {
protected:
    void SetUp() override {
        sys.realClock = true;
        ASSERT_TRUE(out.Start());
        EXPECT_TRUE(out.IsStarted());
    }
    void TearDown() override { out.Stop(); }

    FakeOutputSystem sys;
    FakeReportTarget target;
    OrvKeyMse out{&target, sys};
    char owners[4] = {};
};

TEST_F(OutputThreads, WorkerPressesAndReleasesAQueuedChord) {
    out.SetPreview(false);
    const uint8_t chord[4] = {VK_CONTROL, 'A', 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], chord, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+11", "+41"})));
    ASSERT_TRUE(out.StopAction(&owners[0], false));
    ASSERT_TRUE(sys.WaitFor(Contains({"+11", "+41", "-41", "-11"})));
    EXPECT_EQ(out.KeyHold(VK_CONTROL), 0);
}

TEST_F(OutputThreads, StopAllWaitsForTheWorkerToReleaseEverything) {
    out.SetPreview(false);
    const uint8_t a[4] = {VK_SHIFT, 'A', 0, 0};
    const uint8_t b[4] = {VK_SHIFT, 'B', 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], a, false, true, false, -1, 0, 30));
    ASSERT_TRUE(out.PlayKeys(&owners[1], b, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+42"})));
    out.StopAll();
    EXPECT_EQ(out.QueuedActions(), 0u);
    auto events = Flatten(sys.Calls());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "-10");
    EXPECT_EQ(std::count(events.begin(), events.end(), "+10"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "-10"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "+42"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "-42"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "+41"),
              std::count(events.begin(), events.end(), "-41"));
}

TEST_F(OutputThreads, StopDuringALoaderDetachReleasesOnTheStoppingThread) {
    out.SetPreview(false);
    const bool left[5] = {true, false, false, false, false};
    const uint8_t key[4] = {'K', 0, 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], key, false, false, false, -1, 0, 100));
    ASSERT_TRUE(out.PlayMouse(&owners[1], 0, 0, left, -1, -1, 0, 0, false, false, false, -1, false,
                              false, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+L"})));
    // The workers are parked, not waited for; the ups must be out when Stop
    // returns.
    BaseThread::SetLoaderDetach(true);
    out.Stop();
    BaseThread::SetLoaderDetach(false);
    auto events = Flatten(sys.Calls());
    EXPECT_EQ(std::count(events.begin(), events.end(), "-4B"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "-L"), 1);
    EXPECT_FALSE(out.IsStarted());
    EXPECT_TRUE(out.IsPreview());
    EXPECT_EQ(out.QueuedActions(), 0u);
}

TEST_F(OutputThreads, ReporterDeliversPreviewedOutputAndInjectsNothing) {
    const uint8_t key[4] = {'P', 0, 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], key, false, false, false, -1, 0, 100));
    EXPECT_TRUE(WaitFor([&] {
        for (const ReportRecord& r : target.Reports())
            if (r.keys == std::vector<uint8_t>{'P'}) return true;
        return false;
    }));
    EXPECT_EQ(sys.CallCount(), 0u);
}

TEST_F(OutputThreads, RestartsAfterStop) {
    out.Stop();
    EXPECT_FALSE(out.IsStarted());
    ASSERT_TRUE(out.Start());
    out.SetPreview(false);
    const uint8_t key[4] = {'R', 0, 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], key, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+52"})));
}
}  // namespace

TEST_F(OutputThreads, AnIdleWorkerDoesNotTickAndTheFirstActionWakesIt) {
    out.SetPreview(false);
    auto stillFor = [&](DWORD ms) {
        const int before = sys.clockReads;
        Sleep(ms);
        return sys.clockReads == before;
    };
    // Settled after the start: a ticking worker would read the clock 60 times.
    Sleep(50);
    EXPECT_TRUE(stillFor(300));
    const uint8_t key[4] = {'Q', 0, 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], key, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+51"})));
    // Running: the grid ticks.
    EXPECT_FALSE(stillFor(100));
    ASSERT_TRUE(out.StopAction(&owners[0], false));
    ASSERT_TRUE(sys.WaitFor(Contains({"+51", "-51"})));
    ASSERT_TRUE(WaitFor([&] { return out.QueuedActions() == 0; }));
    Sleep(50);
    EXPECT_TRUE(stillFor(300));
    // And wakes again.
    ASSERT_TRUE(out.PlayKeys(&owners[1], key, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+51", "-51", "+51"})));
}

// A worker kept ticking by a held action; a second action's press measured
// from the call that queued it. On the default period it waits for the next
// 5 ms tick (half a tick on the median); below it the call wakes the worker.
TEST_F(OutputThreads, BelowTheDefaultPollPeriodANewActionIsPressedAtOnce) {
    out.SetPreview(false);
    const uint8_t held[4] = {'H', 0, 0, 0}, key[4] = {'K', 0, 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], held, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+48"})));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    struct Row { uint32_t periodMs; bool atOnce; };
    for (const Row& row : {Row{1, true}, Row{4, true}, Row{15, false}}) {
        SCOPED_TRACE(testing::Message() << row.periodMs << " ms");
        out.SetPollPeriod(row.periodMs);
        std::vector<double> latencies;
        for (int trial = 0; trial < 15; ++trial) {
            sys.Clear();
            // Off the tick grid by a varying amount.
            Sleep(1 + trial % 4);
            LARGE_INTEGER before;
            QueryPerformanceCounter(&before);
            ASSERT_TRUE(out.PlayKeys(&owners[1], key, false, false, false, -1, 0, 100));
            ASSERT_TRUE(sys.WaitFor(Contains({"+4B"})));
            latencies.push_back(double(sys.SentAt().front() - before.QuadPart) * 1000 / double(frequency.QuadPart));
            ASSERT_TRUE(out.StopAction(&owners[1], false));
            ASSERT_TRUE(sys.WaitFor(Contains({"+4B", "-4B"})));
            ASSERT_TRUE(WaitFor([&] { return out.QueuedActions() == 1; }));
        }
        std::sort(latencies.begin(), latencies.end());
        const double median = latencies[latencies.size() / 2];
        // Woken, the press takes a thread switch (a tenth of a millisecond
        // or two here); waiting for the grid, about half a tick.
        if (row.atOnce) EXPECT_LT(median, 0.8) << "ms";
        else EXPECT_GE(median, 1.0) << "ms";
    }
    ASSERT_TRUE(out.StopAction(&owners[0], false));
}

TEST(OutputWorkerSleep, TheFirstMoveAfterASleepIsOneTickLong) {
    // What the first tick of a fresh mouse action sends 5 ms after the last.
    FakeOutputSystem handSys;
    FakeReportTarget handTarget;
    OrvKeyMse byHand(&handTarget, handSys);
    byHand.SetPreview(false);
    char owner = 0;
    ASSERT_TRUE(byHand.PlayMouse(&owner, 66000, 33000, nullptr, -1, -1, 0, 0, false, false, false, -1, false, false,
                                 0, 100));
    handSys.now += 5;
    byHand.Tick();
    const auto expected = handSys.Calls();
    ASSERT_FALSE(expected.empty());

    // The worker after a minute asleep: the minute is not movement owed.
    FakeOutputSystem sys;
    FakeReportTarget target;
    OrvKeyMse out(&target, sys);
    ASSERT_TRUE(out.Start());
    out.SetPreview(false);
    Sleep(50);
    sys.now += 60000;
    ASSERT_TRUE(out.PlayMouse(&owner, 66000, 33000, nullptr, -1, -1, 0, 0, false, false, false, -1, false, false, 0,
                              100));
    ASSERT_TRUE(sys.WaitFor([](const std::vector<std::vector<INPUT>>& calls) { return !calls.empty(); }));
    // The frozen fake clock gives every later tick no time, so no more moves.
    Sleep(50);
    out.Stop();
    const auto calls = sys.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Describe(calls[0]), Describe(expected[0]));
}
