// Games query from several threads while the engine's section comes and
// goes: a query must never read a view another query is closing, and every
// answer is either the served pad or the forwarded one.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "pad_proxy/PadProxy.h"
#include "support/WaitFor.h"
#include "../padmap/ScriptedSection.h"

namespace {
std::atomic<int> g_opens{0};
std::atomic<int> g_releases{0};

BOOL WINAPI NoSound(LPCWSTR, HMODULE, DWORD) { return TRUE; }
void WINAPI CountText(LPCWSTR text) {
    if (std::wcscmp(text, PadProxy::kCreateText) == 0) ++g_opens;
    if (std::wcscmp(text, PadProxy::kReleaseText) == 0) ++g_releases;
}
DWORD WINAPI NoRealPad(DWORD, XINPUT_STATE* s) {
    std::memset(s, 0xEE, sizeof(*s));
    return ERROR_DEVICE_NOT_CONNECTED;
}

// The readers' clock takes its time, as a preempted query would: it is read
// between the proxy's decision to read the view and the read itself, so a
// view closed under a reader would be gone by the time it reads.
thread_local bool t_slowClock = false;
DWORD WINAPI SlowForReaders() {
    if (t_slowClock) {
        LARGE_INTEGER f, start, now;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&start);
        do QueryPerformanceCounter(&now);
        while ((now.QuadPart - start.QuadPart) * 1000000 < 50 * f.QuadPart);
    }
    return FakeClock::now;
}

constexpr DWORD kPacket = 7;
constexpr WORD kServedButtons = 0x1000;  // joystick button 1
}  // namespace

TEST(PadProxyConcurrency, QueriesOnManyThreadsWhileTheSectionComesAndGoes) {
    g_opens = 0;
    g_releases = 0;
    FakeClock::now = 50000;
    PadProxy proxy;
    ProxyOutputs outputs;
    outputs.playSound = &NoSound;
    outputs.debugText = &CountText;
    outputs.clock = &SlowForReaders;
    proxy.SetOutputs(outputs);
    proxy.System().getState = &NoRealPad;

    constexpr int kReaders = 4, kCycles = 60;
    std::atomic<bool> stop{false};
    std::atomic<long> served{0}, forwarded{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            t_slowClock = true;
            while (!stop) {
                XINPUT_STATE s;
                std::memset(&s, 0x5A, sizeof(s));
                if (proxy.GetState(0, &s) != ERROR_SUCCESS) {
                    ++wrong;
                } else if (s.dwPacketNumber == kPacket && s.Gamepad.wButtons == kServedButtons) {
                    ++served;
                } else {
                    XINPUT_STATE zero{};
                    if (std::memcmp(&zero, &s, sizeof(s)) == 0) ++forwarded; else ++wrong;
                }
            }
        });
    }

    XINPUT_STATE mine;
    for (int cycle = 0; cycle < kCycles && !HasFatalFailure(); ++cycle) {
        SCOPED_TRACE(cycle);
        ScriptedSection engine;
        ASSERT_TRUE(engine.Ok());
        engine.Slot(0).packet = kPacket;
        engine.Slot(0).buttons = 1;
        // A value the last release did not leave behind, so it is not taken
        // for the dead section.
        engine.Map().heartbeat = 1000 + cycle;
        FakeClock::now += PadProxy::kOpenRetryMs;
        ASSERT_TRUE(WaitFor([&] { return g_opens.load() == cycle + 1; })) << "not opened";
        // The engine does not beat: released at the second check at most.
        // The test's own query makes sure each check has happened before
        // the clock moves on.
        ASSERT_TRUE(WaitFor([&] {
            FakeClock::now += OrvRunMap::kAliveCheckMs;
            proxy.GetState(0, &mine);
            return g_releases.load() == cycle + 1;
        })) << "not released";
    }
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Both kinds of answers came while the section was open and gone.
    EXPECT_GT(served.load(), 0);
    EXPECT_GT(forwarded.load(), 0);
    proxy.Detach(false);
}

namespace {
// One reader stopped inside its first clock reading, after it has decided to
// read the open view and before the read, for longer than a closing query
// waits for readers. The reading it returns is the time it was stopped at.
struct Gate {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Gate() {
        if (handle) CloseHandle(handle);
    }
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
};
Gate* g_inside = nullptr;
Gate* g_release = nullptr;
thread_local bool t_holdOnce = false;
DWORD WINAPI HoldingClock() {
    const DWORD at = FakeClock::now;
    if (t_holdOnce) {
        t_holdOnce = false;
        SetEvent(g_inside->handle);
        WaitForSingleObject(g_release->handle, 30000);
    }
    return at;
}
}  // namespace

TEST(PadProxyConcurrency, AReaderStalledPastTheCloseWaitReadsNoVanishedView) {
    g_opens = 0;
    g_releases = 0;
    Gate inside, release;
    ASSERT_TRUE(inside.handle && release.handle);
    g_inside = &inside;
    g_release = &release;
    // Small clock values: the stalled reading is recent against the open and
    // against a cleared check time alike, so the reader goes on to read.
    FakeClock::now = 10;
    PadProxy proxy;
    ProxyOutputs outputs;
    outputs.playSound = &NoSound;
    outputs.debugText = &CountText;
    outputs.clock = &HoldingClock;
    proxy.SetOutputs(outputs);
    proxy.System().getState = &NoRealPad;

    auto engine = std::make_unique<ScriptedSection>();
    ASSERT_TRUE(engine->Ok());
    engine->Slot(0).packet = kPacket;
    engine->Slot(0).buttons = 1;
    engine->Map().heartbeat = 0;  // never beats: the first check finds it dead
    XINPUT_STATE mine;
    ASSERT_EQ(proxy.GetState(0, &mine), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(mine.dwPacketNumber, kPacket) << "the open view serves";
    ASSERT_EQ(g_opens.load(), 1);

    DWORD readerResult = 0xFFFFFFFF;
    XINPUT_STATE readerState;
    std::memset(&readerState, 0x5A, sizeof(readerState));
    std::thread reader([&] {
        t_holdOnce = true;
        readerResult = proxy.GetState(0, &readerState);
    });
    ASSERT_EQ(WaitForSingleObject(inside.handle, 10000), static_cast<DWORD>(WAIT_OBJECT_0));

    // The check falls due: the section is dead, and the closing query gives
    // up waiting for the stalled reader.
    FakeClock::now = 10 + OrvRunMap::kAliveCheckMs;
    const DWORD start = GetTickCount();
    EXPECT_EQ(proxy.GetState(0, &mine), static_cast<DWORD>(ERROR_SUCCESS));
    const DWORD closeMs = GetTickCount() - start;
    EXPECT_EQ(g_releases.load(), 1);
    EXPECT_FALSE(proxy.MapOpen());
    EXPECT_LT(closeMs, 5000u) << "the close waited without limit";

    SetEvent(release.handle);
    reader.join();
    EXPECT_EQ(readerResult, static_cast<DWORD>(ERROR_SUCCESS));
    // Either the view it started on, or the real pad.
    XINPUT_STATE zero{};
    const bool servedOld = readerState.dwPacketNumber == kPacket && readerState.Gamepad.wButtons == kServedButtons;
    EXPECT_TRUE(servedOld || std::memcmp(&zero, &readerState, sizeof(zero)) == 0);

    // An engine that comes back is served again.
    engine.reset();
    ScriptedSection back;
    ASSERT_TRUE(back.Ok());
    back.Slot(0).packet = kPacket + 1;
    back.Map().heartbeat = 500;
    FakeClock::now += PadProxy::kOpenRetryMs;
    ASSERT_TRUE(WaitFor([&] {
        proxy.GetState(0, &mine);
        return mine.dwPacketNumber == kPacket + 1;
    }));
    EXPECT_EQ(g_opens.load(), 2);
    proxy.Detach(false);
}
