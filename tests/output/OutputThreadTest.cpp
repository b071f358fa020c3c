// The output's own threads: the 5 ms worker and the 50 ms reporter, waited
// on by condition with generous time-outs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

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

namespace {
constexpr uint32_t kTickMs = 5;  // the worker's grid

// The real clock, with the worker's ticks told apart: each tick reads the
// clock once, and every SendInput call is stamped with its tick's number and
// how long after the tick before that tick came, on the output's own clock.
class TickStampedSystem : public FakeOutputSystem {
public:
    struct Stamp {
        std::string call;
        uint32_t tick = 0;
        uint32_t gapMs = 0;
    };

    TickStampedSystem() { realClock = true; }

    uint32_t Now() override {
        const uint32_t now = FakeOutputSystem::Now();
        std::lock_guard<std::mutex> guard(stampLock);
        previous = latest;
        latest = now;
        ++ticks;
        return now;
    }
    UINT Send(UINT count, INPUT* inputs, int size) override {
        {
            std::lock_guard<std::mutex> guard(stampLock);
            stamps.push_back({Describe(std::vector<INPUT>(inputs, inputs + count)), ticks, latest - previous});
        }
        return FakeOutputSystem::Send(count, inputs, size);
    }

    uint32_t Ticks() {
        std::lock_guard<std::mutex> guard(stampLock);
        return ticks;
    }
    // Waits (seconds) for a call described as `call` and gives its stamp.
    bool WaitForStamp(const std::string& call, Stamp* found) {
        return ::WaitFor([&] {
            std::lock_guard<std::mutex> guard(stampLock);
            for (const Stamp& stamp : stamps) {
                if (stamp.call != call) continue;
                *found = stamp;
                return true;
            }
            return false;
        });
    }
    void ClearStamps() {
        std::lock_guard<std::mutex> guard(stampLock);
        stamps.clear();
    }

private:
    std::mutex stampLock;
    uint32_t latest = 0, previous = 0, ticks = 0;
    std::vector<Stamp> stamps;
};

// Without a sleep between the looks: the moment matters to the millisecond.
template <class Pred>
bool SpinUntil(Pred pred, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(0);
    }
    return true;
}
}  // namespace

// A worker kept on its 5 ms grid by a held key; a second key queued a
// millisecond after one of its ticks. Below the default 15 ms poll period
// the call wakes the worker, so the press comes before the next grid tick;
// on the default period and above it the press waits for that tick. A woken
// worker the machine's load delays past its grid presses on it, so below
// 15 ms the test waits (seconds) for a press between ticks, while on the
// grid no press may ever come early: nothing else wakes the worker then.
TEST(OutputWorkerWake, BelowTheDefaultPollPeriodANewActionIsPressedBeforeTheNextTick) {
    TickStampedSystem sys;
    FakeReportTarget target;
    OrvKeyMse out(&target, sys);
    char owners[2] = {};
    ASSERT_TRUE(out.Start());
    out.SetPreview(false);
    const uint8_t held[4] = {'H', 0, 0, 0}, key[4] = {'K', 0, 0, 0};
    ASSERT_TRUE(out.PlayKeys(&owners[0], held, false, false, false, -1, 0, 100));
    ASSERT_TRUE(sys.WaitFor(Contains({"+48"})));

    // One press of K, queued just after a tick (whose own pass is over by
    // then); the stamp of its press.
    auto pressAfterATick = [&](TickStampedSystem::Stamp* press) {
        sys.ClearStamps();
        const uint32_t before = sys.Ticks();
        ASSERT_TRUE(SpinUntil([&] { return sys.Ticks() != before; }));
        Sleep(1);
        ASSERT_TRUE(out.PlayKeys(&owners[1], key, false, false, false, -1, 0, 100));
        ASSERT_TRUE(sys.WaitForStamp("+4B", press));
        ASSERT_TRUE(out.StopAction(&owners[1], false));
        TickStampedSystem::Stamp release;
        ASSERT_TRUE(sys.WaitForStamp("-4B", &release));
        ASSERT_TRUE(WaitFor([&] { return out.QueuedActions() == 1; }));
        // The stop's wake, when it came during a tick, is still set for the
        // wait after it: two more ticks use it up before the next press.
        ASSERT_TRUE(WaitFor([&] { return sys.Ticks() >= release.tick + 2; }));
    };

    struct Row {
        uint32_t periodMs;
        bool woken;
    };
    for (const Row& row : {Row{1, true}, Row{4, true}, Row{14, true}, Row{15, false}, Row{30, false}}) {
        SCOPED_TRACE(testing::Message() << "poll period " << row.periodMs << " ms");
        out.SetPollPeriod(row.periodMs);
        if (row.woken) {
            std::vector<uint32_t> gaps;
            const DWORD start = GetTickCount();
            bool between = false;
            while (!between && GetTickCount() - start < 10000) {
                TickStampedSystem::Stamp press;
                ASSERT_NO_FATAL_FAILURE(pressAfterATick(&press));
                gaps.push_back(press.gapMs);
                between = press.gapMs < kTickMs;
            }
            EXPECT_TRUE(between) << "every one of " << gaps.size() << " presses waited for the grid, the first "
                                 << testing::PrintToString(std::vector<uint32_t>(
                                        gaps.begin(), gaps.begin() + std::min<size_t>(gaps.size(), 20)))
                                 << " ms after the tick before";
        } else {
            for (int trial = 0; trial < 20; ++trial) {
                SCOPED_TRACE(testing::Message() << "trial " << trial);
                TickStampedSystem::Stamp press;
                ASSERT_NO_FATAL_FAILURE(pressAfterATick(&press));
                EXPECT_GE(press.gapMs, kTickMs) << "pressed between ticks";
            }
        }
    }
    ASSERT_TRUE(out.StopAction(&owners[0], false));
    out.Stop();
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
