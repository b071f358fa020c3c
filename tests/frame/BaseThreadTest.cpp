#include <windows.h>

#include <gtest/gtest.h>

#include "support/WaitFor.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "frame/ImplThread.h"

namespace {
// Waits for a condition with a generous time-out instead of a fixed sleep.

struct Recorder {
    std::atomic<int> events{0};
    std::atomic<int> periods{0};
    std::atomic<int> notifies{0};
    std::atomic<DWORD> threadId{0};
    // While set, OnThreadEvent blocks until it is cleared.
    std::atomic<bool> holdEvent{false};
    std::atomic<bool> inEvent{false};
    std::atomic<DWORD> eventMs{0};  // how long OnThreadEvent busies itself

    void OnThreadEvent() {
        threadId = GetCurrentThreadId();
        inEvent = true;
        while (holdEvent) Sleep(1);
        if (eventMs) Sleep(eventMs);
        ++events;
        inEvent = false;
    }
    void OnThreadPeriod() { ++periods; }
    void OnThreadNotify(uint32_t) { ++notifies; }
};
}  // namespace

TEST(BaseThread, StopOnNeverStartedThreadIsHarmless) {
    Recorder r;
    ImplThread<Recorder> t(&r);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.Stop(BaseThread::kNoTimeout));
    EXPECT_FALSE(t.IsRunning());
}

TEST(BaseThread, NullOwnerThrowsBeforeAnyThread) {
    try {
        ImplThread<Recorder> t(nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ImplThread, null pointer");
    }
}

TEST(BaseThread, WakeRunsOnEventOnTheWorker) {
    Recorder r;
    ImplThread<Recorder> t(&r);
    ASSERT_TRUE(t.Start(10000));
    EXPECT_TRUE(t.IsRunning());
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return r.events == 1; }));
    EXPECT_NE(r.threadId.load(), GetCurrentThreadId());
    EXPECT_EQ(r.periods, 0);
    t.Stop(BaseThread::kNoTimeout);
    EXPECT_FALSE(t.IsRunning());
}

TEST(BaseThread, PeriodRunsOnPeriodAndRestartUsesTheNewPeriod) {
    Recorder r;
    ImplThread<Recorder> t(&r);
    ASSERT_TRUE(t.Start(20));
    ASSERT_TRUE(WaitFor([&] { return r.periods >= 3; }));
    t.Stop(BaseThread::kNoTimeout);
    EXPECT_EQ(r.events, 0);

    // A long period: no OnPeriod within the first seconds after the restart.
    r.periods = 0;
    ASSERT_TRUE(t.Start(60000));
    EXPECT_EQ(t.PeriodMs(), 60000u);
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return r.events == 1; }));
    Sleep(200);
    EXPECT_EQ(r.periods, 0);
    t.Stop(BaseThread::kNoTimeout);
}

namespace {
// An owner that chooses its waits: no period while `idle`.
struct Sleeper : Recorder {
    std::atomic<bool> idle{true};
    std::atomic<int> asked{0};
    uint32_t ThreadWaitMs() {
        ++asked;
        return idle ? BaseThread::kNoTimeout : 20;
    }
};
}  // namespace

TEST(BaseThread, AnOwnerWithoutWorkSleepsUntilWokenAndThenTicksAgain) {
    Sleeper s;
    ImplThread<Sleeper> t(&s);
    ASSERT_TRUE(t.Start(20));
    ASSERT_TRUE(WaitFor([&] { return s.asked >= 1; }));
    Sleep(300);
    EXPECT_EQ(s.periods, 0);
    EXPECT_EQ(s.asked, 1);
    // Work stored first, then the wake: the worker asks again and ticks.
    s.idle = false;
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return s.events == 1 && s.periods >= 3; }));
    s.idle = true;
    const int asked = s.asked;
    Sleep(300);
    // At most the wait that was under way when it went idle ends in a period.
    EXPECT_LE(s.asked, asked + 1);
    t.Stop(BaseThread::kNoTimeout);
    EXPECT_FALSE(t.IsRunning());
}

TEST(BaseThread, ThreeWakesDuringAHandlerGiveOneMoreEvent) {
    Recorder r;
    ImplThread<Recorder> t(&r);
    ASSERT_TRUE(t.Start(60000));
    r.holdEvent = true;
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return r.inEvent.load(); }));
    t.Wake();
    t.Wake();
    t.Wake();
    r.holdEvent = false;
    ASSERT_TRUE(WaitFor([&] { return r.events == 2; }));
    // Give a wrongly queued third event every chance to show up.
    Sleep(300);
    EXPECT_EQ(r.events, 2);
    t.Stop(BaseThread::kNoTimeout);
}

TEST(BaseThread, StopWithoutLimitWaitsForALongHandler) {
    Recorder r;
    r.eventMs = 1500;
    ImplThread<Recorder> t(&r);
    ASSERT_TRUE(t.Start(60000));
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return r.inEvent.load(); }));
    t.Stop(BaseThread::kNoTimeout);
    // The handler finished: it was not cut short.
    EXPECT_EQ(r.events, 1);
    EXPECT_FALSE(r.inEvent);
}

namespace {
struct Stuck {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    void OnThreadEvent() {
        entered = true;
        Sleep(30000);
        finished = true;
    }
    void OnThreadPeriod() {}
};
}  // namespace

TEST(BaseThread, StopWithTimeoutTerminatesAStuckWorker) {
    Stuck s;
    ImplThread<Stuck> t(&s);
    ASSERT_TRUE(t.Start(60000));
    t.Wake();
    ASSERT_TRUE(WaitFor([&] { return s.entered.load(); }));
    DWORD start = GetTickCount();
    EXPECT_FALSE(t.Stop(1000));  // told: it had to terminate
    DWORD took = GetTickCount() - start;
    // Checked between one-second waits: terminated after one to two seconds.
    EXPECT_GE(took, 1000u);
    EXPECT_LT(took, 5000u);
    EXPECT_FALSE(s.finished);
    EXPECT_FALSE(t.IsRunning());
    // The object can be started again after a terminate.
    ASSERT_TRUE(t.Start(60000));
    t.Stop(BaseThread::kNoTimeout);
}

TEST(BaseLocker, GuardReleasesOnException) {
    BaseLocker lock;
    try {
        LockGuard guard(lock);
        throw 1;
    } catch (int) {
    }
    // Still free: another thread takes it at once.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    EXPECT_TRUE(WaitFor([&] { return taken.load(); }));
    other.join();
}
