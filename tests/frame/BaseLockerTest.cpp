// The lock under contention: exclusion among many threads (through both
// guards), release by a thread other than the one that took it, a release
// of a free lock, and a waiter ended while it waits.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "frame/BaseLocker.h"
#include "support/WaitFor.h"

namespace {

// What the threads of one contention run saw.
struct Contention {
    std::atomic<int> inside{0};    // threads between taking and releasing
    std::atomic<int> overlaps{0};  // times a second thread was found inside
    std::atomic<int> finished{0};
    long counter = 0;              // plain: only the holder touches it
};

void Enter(Contention& c) {
    if (c.inside.fetch_add(1) != 0) ++c.overlaps;
}
void Leave(Contention& c) { c.inside.fetch_sub(1); }

// A read-modify-write of the plain counter that now and then gives the
// processor away in the middle, so a second thread inside would lose counts.
void Bump(Contention& c, int i) {
    long v = c.counter;
    if (i % 16 == 0) SwitchToThread();
    c.counter = v + 1;
}

// Threads alternate LockGuard scopes with scopes that also step out through
// an UnlockGuard and back in. Fails the test (and leaves the threads behind)
// when they do not finish within a minute.
void RunContention(BaseLocker& lock, Contention& c, int threads, int rounds) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                LockGuard guard(lock);
                Enter(c);
                Bump(c, i);
                if ((i + t) % 3 == 0) {
                    Leave(c);
                    {
                        UnlockGuard unlocked(lock);
                        SwitchToThread();
                    }
                    Enter(c);
                    Bump(c, i);
                }
                Leave(c);
            }
            ++c.finished;
        });
    }
    const bool done = WaitFor([&] { return c.finished.load() == threads; }, 60000);
    for (std::thread& w : workers) done ? w.join() : w.detach();
    ASSERT_TRUE(done) << "the threads hang on the lock";
}

long ExpectedCount(int threads, int rounds) {
    long total = 0;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < rounds; ++i) total += (i + t) % 3 == 0 ? 2 : 1;
    return total;
}

TEST(BaseLocker, ManyThreadsNeverHoldItTogether) {
    constexpr int kThreads = 6, kRounds = 4000;
    BaseLocker lock;
    Contention c;
    RunContention(lock, c, kThreads, kRounds);
    EXPECT_EQ(c.overlaps.load(), 0);
    EXPECT_EQ(c.counter, ExpectedCount(kThreads, kRounds));
}

TEST(BaseLocker, ReleasingAFreeLockChangesNothing) {
    BaseLocker lock;
    EXPECT_TRUE(lock.Unlock());
    lock.Lock();
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(lock.Unlock());
    // Had a release of the free lock counted, two threads would get in.
    constexpr int kThreads = 4, kRounds = 2000;
    Contention c;
    RunContention(lock, c, kThreads, kRounds);
    EXPECT_EQ(c.overlaps.load(), 0);
    EXPECT_EQ(c.counter, ExpectedCount(kThreads, kRounds));
}

// Each worker takes the lock and hands the release to one releasing thread,
// then at once asks for the lock again: it waits for its own earlier hold to
// be released by the other thread, which passes the lock to a waiter.
TEST(BaseLocker, AnotherThreadsReleasePassesItToAWaiter) {
    constexpr int kWorkers = 4, kRounds = 1500;
    BaseLocker lock;
    Contention c;
    HANDLE release = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> released{0};
    std::thread releaser([&] {
        while (!stop) {
            if (WaitForSingleObject(release, 50) != WAIT_OBJECT_0) continue;
            Leave(c);
            ++released;
            lock.Unlock();
        }
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                lock.Lock();
                Enter(c);
                Bump(c, i);
                SetEvent(release);
            }
            ++c.finished;
        });
    }
    const bool done = WaitFor([&] { return c.finished.load() == kWorkers; }, 60000);
    for (std::thread& w : workers) done ? w.join() : w.detach();
    ASSERT_TRUE(done) << "a worker hangs on the lock";
    EXPECT_TRUE(WaitFor([&] { return released.load() == long(kWorkers) * kRounds; }));
    stop = true;
    releaser.join();
    CloseHandle(release);
    EXPECT_EQ(c.overlaps.load(), 0);
    EXPECT_EQ(c.counter, long(kWorkers) * kRounds);
    // The last release left it free.
    std::atomic<bool> taken{false};
    std::thread last([&] {
        LockGuard guard(lock);
        taken = true;
    });
    EXPECT_TRUE(WaitFor([&] { return taken.load(); }));
    last.join();
}

DWORD WINAPI LockForever(void* arg) {
    static_cast<BaseLocker*>(arg)->Lock();
    return 0;
}

// A thread ended while it waits for the lock (a shutdown that gives up on a
// blocked worker does this) must not take the lock with it.
TEST(BaseLocker, AWaiterEndedWhileWaitingLeavesItUsable) {
    BaseLocker lock;
    lock.Lock();
    HANDLE waiter = CreateThread(nullptr, 0, &LockForever, &lock, 0, nullptr);
    ASSERT_NE(waiter, nullptr);
    // Time for the waiter to get into its wait; ending it earlier only
    // makes the case an easier one.
    Sleep(100);
    ASSERT_EQ(WaitForSingleObject(waiter, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the waiter got a held lock";
    TerminateThread(waiter, 1);
    ASSERT_EQ(WaitForSingleObject(waiter, 5000), WAIT_OBJECT_0);
    CloseHandle(waiter);
    lock.Unlock();

    constexpr int kThreads = 4, kRounds = 2000;
    Contention c;
    RunContention(lock, c, kThreads, kRounds);
    EXPECT_EQ(c.overlaps.load(), 0);
    EXPECT_EQ(c.counter, ExpectedCount(kThreads, kRounds));
}

}  // namespace

// A waiter that gives up (LockUnless with its cancel flag raised) stops
// waiting while the holder keeps the lock, and the lock goes on working:
// the hand-over meant for it reaches the next waiter, and the lock is free
// again after that one lets go.
TEST(BaseLocker, AWaiterThatGivesUpLeavesTheLockWorking) {
    BaseLocker lock;
    lock.Lock();  // held by this thread throughout the wait below
    volatile LONG cancel = 0;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = lock.LockUnless(cancel) ? 1 : 0; });
    // Still waiting after a while: the lock is held.
    EXPECT_FALSE(WaitFor([&] { return result.load() != -1; }, 200));
    InterlockedExchange(&cancel, 1);
    EXPECT_TRUE(WaitFor([&] { return result.load() != -1; }));
    waiter.join();
    EXPECT_EQ(result.load(), 0);

    // Only now does a second waiter come; the release hands the lock over.
    std::atomic<bool> second{false};
    std::thread next([&] {
        lock.Lock();
        second = true;
        lock.Unlock();
    });
    lock.Unlock();
    EXPECT_TRUE(WaitFor([&] { return second.load(); }));
    next.join();
    // Free again: taken at once, and a waiter that need not give up gets it.
    const volatile LONG never = 0;
    EXPECT_TRUE(lock.LockUnless(never));
    std::atomic<bool> third{false};
    std::thread last([&] {
        third = lock.LockUnless(never);
        lock.Unlock();
    });
    lock.Unlock();
    EXPECT_TRUE(WaitFor([&] { return third.load(); }));
    last.join();
}
