// The output's own threads: the 5 ms worker and the 50 ms reporter, waited
// on by condition with generous time-outs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "OutputFakes.h"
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
