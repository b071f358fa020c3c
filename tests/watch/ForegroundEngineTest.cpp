// The engine object following real foreground changes: preview by the
// host's own main window and host-like programs, profile switching by
// process binding and to the default profile, the switch sound, the host
// notices, and the window rectangle for the mouse.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "main/FunctionOps.h"
#include "main/ProcessOps.h"
#include "main/ProfileOps.h"
#include "support/ScopedSeam.h"
#include "support/Watchdog.h"
#include "watch/EngineObserver.h"
#include "watch/FrontWindows.h"

using namespace configops;

namespace {
ProfileSettings Settings(const wchar_t* startPage) {
    return ProfileSettings{startPage, {10, 11, 12, 90, 100, 5, 200}, {L"", L"", L"", L""}};
}
const PageWords kPage{static_cast<uint32_t>(-1), 0x01000A0Au, 0, 0, 0, 0, 0};

const Rect4 kHostMain{10, 10, 210, 110};
const Rect4 kHostOther{10, 400, 260, 520};
const Rect4 kRectA{300, 100, 600, 300};
const Rect4 kRectB{650, 120, 900, 260};
const Rect4 kRectDevenv{300, 600, 500, 700};

class ForegroundEngine : public testing::Test {
protected:
    // Shared by the tests: a window of this process takes seconds to go away
    // on a display without a window manager.
    static void SetUpTestSuite() {
        hostMain = std::make_unique<HostWindow>(kHostMain);
        hostOther = std::make_unique<HostWindow>(kHostOther);
    }
    static void TearDownTestSuite() {
        hostOther.reset();
        hostMain.reset();
    }

    void SetUp() override {
        ASSERT_NE(a.Window(), nullptr);
        ASSERT_NE(b.Window(), nullptr);
        ASSERT_TRUE(engine.Begin());
        engine.SetMainWindow(hostMain->Window());
        for (const wchar_t* name : {L"Start", L"Bound", L"Default"}) {
            ASSERT_GE(AddProfile(engine, name, Settings((std::wstring(name) + L" page").c_str())), 0);
            ASSERT_GE(AddPage(engine, name, std::wstring(name) + L" page", kPage), 0);
        }
        ASSERT_TRUE(SetProfile(engine, L"Start"));
        // Loading the first profile told the host (in front until now) of
        // its start page; the tests look at what follows.
        host.Forget();
        ASSERT_FALSE(engine.hostPath.empty());
        {
            LockGuard guard(engine.soundLock);
            engine.soundImages[0] = std::make_unique<std::vector<uint8_t>>(64, uint8_t{0x52});
        }
    }

    // Brings a window to the front and waits until the engine has handled
    // the watcher's report of its program.
    testing::AssertionResult Bring(FrontApp& app) {
        if (!app.Front()) return testing::AssertionFailure() << "the app did not come to the front";
        if (!Handled(app.DevicePath())) return testing::AssertionFailure() << "the engine did not see the app";
        return testing::AssertionSuccess();
    }
    testing::AssertionResult Bring(HostWindow& window) {
        if (!window.Front()) return testing::AssertionFailure() << "the host window did not come to the front";
        if (!Handled(engine.hostPath)) return testing::AssertionFailure() << "the engine did not see the host";
        return testing::AssertionSuccess();
    }
    bool Handled(const std::wstring& path) {
        engine.watch.Wake();
        return PumpWaitFor([&] { return engine.LastHandled() == path; });
    }
    std::wstring Current() {
        LockGuard guard(engine.lock);
        return engine.currentProfile ? engine.currentProfile->name : L"(none)";
    }

    HostRecord host;  // outlives the engine, so its seams stay in place until End
    ObservedEngine engine;
    static std::unique_ptr<HostWindow> hostMain;
    static std::unique_ptr<HostWindow> hostOther;
    FrontApp a{L"test_front_a.exe", kRectA};
    FrontApp b{L"test_front_b.exe", kRectB};
};
std::unique_ptr<HostWindow> ForegroundEngine::hostMain;
std::unique_ptr<HostWindow> ForegroundEngine::hostOther;

TEST_F(ForegroundEngine, PreviewFollowsTheHostsMainWindowAndHostLikePrograms) {
    FrontApp devenv(L"hostlike\\devenv.exe", kRectDevenv);
    ASSERT_NE(devenv.Window(), nullptr);
    struct Step {
        const char* what;
        std::function<testing::AssertionResult()> bring;
        bool preview;
        FrontApp* other;  // a different program, to start a retry from
    } steps[] = {
        {"another program", [&] { return Bring(b); }, false, &a},
        {"the host's main window", [&] { return Bring(*hostMain); }, true, &a},
        {"another program again", [&] { return Bring(a); }, false, &b},
        {"another top-level window of the host", [&] { return Bring(*hostOther); }, false, &a},
        {"a program named like a development environment", [&] { return Bring(devenv); }, true, &a},
        {"another program after it", [&] { return Bring(b); }, false, &a},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Under Xvfb without a window manager, bringing one window of a
        // program forward can put another of its windows in front for a
        // moment; a check that lands then reports that program with the
        // wrong window, and the settled window of the same program is not
        // reported again. Such a transition is retried from another program.
        bool settled = false;
        for (int attempt = 0; attempt < 3 && !settled; ++attempt) {
            if (attempt > 0) {
                ASSERT_TRUE(Bring(*step.other));
            }
            settled = step.bring() && PumpWaitFor([&] {
                return engine.preview == step.preview && engine.keyMse.IsPreview() == step.preview;
            }, 3000);
        }
        EXPECT_TRUE(settled);
        EXPECT_EQ(engine.preview, step.preview);
        EXPECT_EQ(engine.keyMse.IsPreview(), step.preview);
    }
    // No binding and no default profile: the profile stayed, nobody was told.
    EXPECT_EQ(Current(), L"Start");
    EXPECT_TRUE(host.PageCalls().empty());
    EXPECT_TRUE(host.SoundCalls().empty());
}

TEST_F(ForegroundEngine, PreviewFollowsTheFrontBetweenTheHostsOwnWindows) {
    ASSERT_TRUE(Bring(a));
    ASSERT_TRUE(Bring(*hostMain));
    ASSERT_TRUE(PumpWaitFor([&] { return engine.keyMse.IsPreview(); }));
    // The program in front stays the host; only its window changes.
    for (bool mainInFront : {false, true, false, true}) {
        SCOPED_TRACE(mainInFront ? "the main window again" : "the host's other window");
        ASSERT_TRUE(mainInFront ? hostMain->Front() : hostOther->Front());
        engine.watch.Wake();
        EXPECT_TRUE(PumpWaitFor([&] {
            return engine.preview == mainInFront && engine.keyMse.IsPreview() == mainInFront;
        }));
    }
    EXPECT_EQ(Current(), L"Start");
}

TEST_F(ForegroundEngine, AChangeOfTheFrontIsHandledWithoutWaitingForThePeriod) {
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Bound"), 0);
    ASSERT_TRUE(Bring(b));
    // The watcher restarted with a period far beyond the waits below, and
    // nobody wakes it: only the engine's own look at the front explains a
    // report.
    {
        LockGuard guard(engine.pumpWakeLock);
        engine.pumpMayWake = false;
        engine.watch.Stop(1000);
        ASSERT_TRUE(engine.watch.Start(600000));
        engine.pumpMayWake = true;
    }
    ASSERT_TRUE(a.Front());
    EXPECT_TRUE(PumpWaitFor([&] { return engine.LastHandled() == a.DevicePath(); }));
    EXPECT_TRUE(PumpWaitFor([&] { return Current() == L"Bound"; }));
    ASSERT_TRUE(hostMain->Front());
    EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.IsPreview(); }));
    ASSERT_TRUE(hostOther->Front());
    EXPECT_TRUE(PumpWaitFor([&] { return !engine.keyMse.IsPreview(); }));
}

TEST_F(ForegroundEngine, TheProgramInFrontIsJudgedAgainWhenItsBindingOrTheDefaultChanges) {
    ASSERT_TRUE(Bring(a));
    ASSERT_EQ(Current(), L"Start");
    struct Step {
        const char* what;
        std::function<bool()> call;
        const wchar_t* profile;
    } steps[] = {
        {"a binding for it", [&] { return AddProcess(engine, a.DosPath(), L"Program A", L"Bound") == 0; }, L"Bound"},
        {"its binding changed", [&] { return UpdateProcess(engine, a.DosPath(), L"Program A", L"Default"); },
         L"Default"},
        {"its binding removed, no default: stays",
         [&] { return RemoveProcess(engine, a.DosPath()) && SetProfile(engine, L"Bound"); }, L"Bound"},
        {"a default named", [&] { return InitialProfile(engine, L"Start"); }, L"Start"},
        {"bound again", [&] { return AddProcess(engine, a.DosPath(), L"Program A", L"Bound") == 0; }, L"Bound"},
        {"every binding cleared: the default", [&] { return ClearProcesses(engine); }, L"Start"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int handled = engine.HandledCount();
        ASSERT_TRUE(step.call());
        // Without a change of the window in front.
        EXPECT_TRUE(PumpWaitFor([&] { return engine.HandledCount() > handled && Current() == step.profile; }));
    }
}

TEST_F(ForegroundEngine, TheSameProgramJudgedAgainKeepsItsKeysAndANewMainWindowDecidesPreview) {
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Bound"), 0);
    ASSERT_TRUE(Bring(a));
    ASSERT_TRUE(PumpWaitFor([&] { return Current() == L"Bound"; }));
    const uint8_t keys[4] = {'K', 0, 0, 0};
    int owner = 0;
    ASSERT_TRUE(engine.keyMse.PlayKeys(&owner, keys, false, false, false, 0, 0, 0));
    ASSERT_TRUE(PumpWaitFor([&] { return engine.keyMse.KeyHold('K') == 1; }));
    const int handled = engine.HandledCount();
    ASSERT_TRUE(InitialProfile(engine, L"Default"));
    ASSERT_TRUE(PumpWaitFor([&] { return engine.HandledCount() > handled; }));
    // Judged again, still bound, still the same program: a key the output
    // holds for it stays down.
    EXPECT_EQ(Current(), L"Bound");
    EXPECT_EQ(engine.keyMse.KeyHold('K'), 1);
    engine.keyMse.StopAll();

    // The host's other window in front, then named the main window.
    ASSERT_TRUE(Bring(*hostOther));
    ASSERT_TRUE(PumpWaitFor([&] { return !engine.keyMse.IsPreview(); }));
    engine.SetMainWindow(hostOther->Window());
    EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.IsPreview(); }));
    engine.SetMainWindow(hostMain->Window());
    EXPECT_TRUE(PumpWaitFor([&] { return !engine.keyMse.IsPreview(); }));
}

TEST_F(ForegroundEngine, ABoundProgramSwitchesTheProfileOnce) {
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Bound"), 0);
    ASSERT_TRUE(engine.SetProfileSound(true));
    ASSERT_TRUE(Bring(b));
    ASSERT_TRUE(Bring(a));
    EXPECT_EQ(Current(), L"Bound");
    EXPECT_FALSE(engine.preview);
    const std::vector<ProfilePageCall> told{{L"Bound", L"Bound page", L"Program A"}};
    EXPECT_EQ(host.PageCalls(), told);
    const std::vector<SoundCall> sounds = host.SoundCalls();
    ASSERT_EQ(sounds.size(), 1u);
    {
        LockGuard guard(engine.soundLock);
        EXPECT_EQ(sounds[0].sound, engine.soundImages[0]->data());
    }
    EXPECT_EQ(sounds[0].flags, static_cast<DWORD>(SND_ASYNC | SND_MEMORY));
    // An unbound program without a default profile changes nothing; back to
    // the bound one finds its profile current already.
    ASSERT_TRUE(Bring(b));
    ASSERT_TRUE(Bring(a));
    EXPECT_EQ(Current(), L"Bound");
    EXPECT_EQ(host.PageCalls(), told);
    EXPECT_EQ(host.SoundCalls().size(), 1u);
}

TEST_F(ForegroundEngine, UnboundProgramsFallBackToTheDefaultProfile) {
    // Configured while the host is in front: it switches nothing itself.
    ASSERT_TRUE(Bring(*hostMain));
    ASSERT_TRUE(InitialProfile(engine, L"Default"));
    // A binding whose profile was removed is skipped.
    ASSERT_GE(AddProfile(engine, L"Gone", Settings(L"x")), 0);
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Gone"), 0);
    ASSERT_TRUE(RemoveProfile(engine, L"Gone"));
    ASSERT_TRUE(SetProfile(engine, L"Start"));
    ASSERT_TRUE(Bring(a));
    EXPECT_EQ(Current(), L"Default");
    std::vector<ProfilePageCall> told{{L"Default", L"Default page", a.DevicePath()}};
    EXPECT_EQ(host.PageCalls(), told);
    EXPECT_TRUE(host.SoundCalls().empty());  // the switch sound is off
    // Already current: the next unbound program changes nothing.
    ASSERT_TRUE(Bring(b));
    EXPECT_EQ(host.PageCalls(), told);
    // Chosen by the host meanwhile: the default comes back, with the new path.
    ASSERT_TRUE(SetProfile(engine, L"Start"));
    ASSERT_TRUE(Bring(a));
    told.push_back({L"Default", L"Default page", a.DevicePath()});
    EXPECT_EQ(host.PageCalls(), told);
    EXPECT_EQ(Current(), L"Default");
}

TEST_F(ForegroundEngine, WithoutWatchingOnlyPreviewChanges) {
    // Configured while the host is in front: it switches nothing itself.
    ASSERT_TRUE(Bring(*hostMain));
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Bound"), 0);
    ASSERT_TRUE(InitialProfile(engine, L"Default"));
    engine.SetWatchProcess(false);
    EXPECT_TRUE(PumpWaitFor([&] { return engine.preview; }));
    ASSERT_TRUE(Bring(a));
    EXPECT_FALSE(engine.preview);
    ASSERT_TRUE(Bring(b));
    EXPECT_EQ(Current(), L"Start");
    EXPECT_TRUE(host.PageCalls().empty());
    // Watching again: the next change switches.
    engine.SetWatchProcess(true);
    ASSERT_TRUE(Bring(a));
    EXPECT_EQ(Current(), L"Bound");
}

// Each front change gives up the output's actions; the engine lets go of a
// latched function with them, so the next press latches it again instead of
// only ending a latch whose key is no longer down.
TEST_F(ForegroundEngine, ALatchTakenAwayByAFrontChangeLatchesAgainOnTheNextPress) {
    const uint32_t latch = KindKeys | (ModeLatch << 8);
    ASSERT_EQ(AddFunction(engine, L"Start", L"Start page", FunctionWords{1 * 0x10000u, latch, 0, {'L', 0, 0}, 0, 0, 0}),
              0);
    auto tap = [&] {
        uint8_t states[32] = {2};
        int32_t values[32] = {1000};
        engine.OnButton(0, 0, 1, states, values);
        states[0] = 1;
        values[0] = 0;
        engine.OnButton(0, 0, 0, states, values);
    };
    ASSERT_TRUE(Bring(a));
    ASSERT_TRUE(PumpWaitFor([&] { return !engine.keyMse.IsPreview(); }));
    tap();
    ASSERT_TRUE(PumpWaitFor([&] { return engine.keyMse.KeyHold('L') == 1; }));
    ASSERT_TRUE(Bring(*hostMain));
    ASSERT_TRUE(PumpWaitFor([&] { return engine.keyMse.IsPreview(); }));
    EXPECT_EQ(engine.keyMse.KeyHold('L'), 0);
    ASSERT_TRUE(Bring(a));
    ASSERT_TRUE(PumpWaitFor([&] { return !engine.keyMse.IsPreview(); }));
    tap();
    EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.KeyHold('L') == 1; }));
    // Latched: the next tap lets it go.
    tap();
    EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.KeyHold('L') == 0; }));
}

TEST_F(ForegroundEngine, TheFrontWindowsRectangleReachesTheMouse) {
    const Rect4 moved{320, 140, 620, 340};
    const Rect4 resized{320, 140, 520, 240};
    ASSERT_TRUE(Bring(a));
    EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.WindowRect() == kRectA; }));
    for (const Rect4& r : {moved, resized}) {
        SCOPED_TRACE(testing::Message() << r[0] << "," << r[1] << "," << r[2] << "," << r[3]);
        ASSERT_TRUE(a.Place(r));
        engine.watch.Wake();
        EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.WindowRect() == r; }));
    }
    ASSERT_TRUE(Bring(*hostMain));
    EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.WindowRect() == kHostMain; }));
}

TEST_F(ForegroundEngine, EndStopsTheWatcherAndBeginStartsItAgain) {
    EXPECT_TRUE(engine.watch.IsRunning());
    EXPECT_TRUE(engine.booter.IsRunning());
    ASSERT_TRUE(engine.End());
    EXPECT_FALSE(engine.watch.IsRunning());
    EXPECT_FALSE(engine.booter.IsRunning());
    ASSERT_TRUE(engine.Begin());
    EXPECT_TRUE(engine.watch.IsRunning());
    EXPECT_TRUE(engine.booter.IsRunning());
}

// The host's notice of a profile switch takes 8 s; End meanwhile is held up
// only by the watcher's stop time-out (1 s, checked in 1 s slices), not by
// the notice: the watcher tells the host after it released the lock End
// takes first.
std::atomic<bool> g_slowNoticeEntered{false};
int32_t ORV_CALLBACK SlowNotice(const wchar_t*, const wchar_t*, const wchar_t*) {
    g_slowNoticeEntered = true;
    Sleep(8000);
    return 0;
}

TEST_F(ForegroundEngine, EndDoesNotWaitForASlowProfileNotice) {
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Bound"), 0);
    ASSERT_TRUE(Bring(b));
    g_slowNoticeEntered = false;
    ScopedSeam notice(Callbacks().profilePage, &SlowNotice);
    ASSERT_TRUE(a.Front());
    engine.watch.Wake();
    ASSERT_TRUE(PumpWaitFor([] { return g_slowNoticeEntered.load(); }));
    const DWORD start = timeGetTime();
    {
        Watchdog dog("End while the host's profile notice runs", 60000);
        EXPECT_TRUE(engine.End());
    }
    const DWORD took = timeGetTime() - start;
    EXPECT_LT(took, 4000u);
    EXPECT_FALSE(engine.watch.IsRunning());
}

// The watcher needs the configuration lock for a switch while a host thread
// holds it; End, called meanwhile from another thread, makes the watcher stop
// waiting at once, so that End has no watcher to terminate: it returns well
// within the watcher's stop time-out once the host thread lets go.
TEST_F(ForegroundEngine, EndStopsAWatcherThatWaitsForTheLock) {
    ASSERT_EQ(AddProcess(engine, a.DosPath(), L"Program A", L"Bound"), 0);
    ASSERT_TRUE(Bring(*hostMain));
    ASSERT_TRUE(engine.preview);
    std::atomic<DWORD> endTook{0};
    std::atomic<bool> ended{false};
    std::thread ender;
    {
        LockGuard hostCall(engine.lock);  // a host thread inside an export
        ASSERT_TRUE(a.Front());
        engine.watch.Wake();
        // The watcher has set preview off and now waits for the lock.
        ASSERT_TRUE(PumpWaitFor([&] { return !engine.keyMse.IsPreview() && !engine.preview; }));
        EXPECT_NE(engine.LastHandled(), a.DevicePath());
        ender = std::thread([&] {
            EXPECT_TRUE(engine.End());
            ended = true;
        });
        EXPECT_TRUE(PumpWaitFor([&] { return engine.LastHandled() == a.DevicePath(); }))
            << "the watcher went on waiting for the lock";
        // The watcher left without switching: the host still holds the lock.
        EXPECT_EQ(engine.currentProfile, engine.config.FindProfile(L"Start"));
    }
    const DWORD released = timeGetTime();
    {
        Watchdog dog("End after the host's export", 60000);
        ASSERT_TRUE(PumpWaitFor([&] { return ended.load(); }));
        endTook = timeGetTime() - released;
    }
    ender.join();
    EXPECT_LT(endTook.load(), 900u);
}

TEST(ForegroundNotStarted, ReportsAreIgnoredUntilBegin) {
    HostRecord host;
    ObservedEngine engine;
    ASSERT_GE(AddProfile(engine, L"Bound", Settings(L"p")), 0);
    const std::wstring exe = GetHostPath();
    ASSERT_EQ(AddProcess(engine, exe, L"Self", L"Bound"), 0);
    engine.OnForeground(ToDevicePath(exe));
    engine.OnWindowRect(1, 2, 3, 4);
    EXPECT_TRUE(engine.preview);
    EXPECT_EQ(engine.currentProfile, nullptr);
    EXPECT_NE(engine.keyMse.WindowRect(), (Rect4{1, 2, 3, 4}));
    EXPECT_TRUE(host.PageCalls().empty());
}
}  // namespace

namespace {
// Set by the watcher's first look, which comes while the engine is still
// starting its joystick input.
HANDLE g_firstLook = nullptr;

// DirectInput's start waits for that look, as a slow WMI product check
// (seconds on some systems) makes it.
HRESULT WINAPI CreateAfterFirstLook(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer) {
    WaitForSingleObject(g_firstLook, 10000);
    return DirectInput8Create(instance, version, iid, out, outer);
}
JoySystem SlowJoystickSystem() {
    JoySystem s = JoySystem::Default();
    s.directInput8Create = &CreateAfterFirstLook;
    return s;
}

class SlowStartEngine : public ObservedEngine {
public:
    SlowStartEngine() : ObservedEngine(SlowJoystickSystem()) {}
    void OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        if (!started) SetEvent(g_firstLook);
        ObservedEngine::OnWindowRect(left, top, right, bottom);
    }
};
}  // namespace

TEST(ForegroundSlowStart, TheRectangleOfTheWindowInFrontAtBeginReachesTheMouse) {
    g_firstLook = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_firstLook, nullptr);
    {
        HostRecord host;
        FrontApp a{L"test_front_a.exe", kRectA};
        ASSERT_TRUE(a.InFront());
        SlowStartEngine engine;
        ASSERT_TRUE(engine.Begin());
        ASSERT_EQ(WaitForSingleObject(g_firstLook, 0), WAIT_OBJECT_0) << "the first look came after the start";
        ASSERT_TRUE(PumpWaitFor([&] { return engine.LastHandled() == a.DevicePath(); }));
        // The window stays where it is: only Begin's look can report it.
        EXPECT_TRUE(PumpWaitFor([&] { return engine.keyMse.WindowRect() == kRectA; }));
        engine.End();
    }
    CloseHandle(g_firstLook);
    g_firstLook = nullptr;
}

TEST(ForegroundHostPath, AHostWithoutADevicePathMatchesNoProgram) {
    HostRecord host;
    ObservedEngine engine;
    ASSERT_TRUE(engine.Begin());
    // The test makes the reports itself.
    engine.watch.Stop(1000);
    // Started from a network share: the host's path has no device form.
    engine.hostPath.clear();
    for (const wchar_t* name : {L"Start", L"Default"}) {
        ASSERT_GE(AddProfile(engine, name, Settings((std::wstring(name) + L" page").c_str())), 0);
        ASSERT_GE(AddPage(engine, name, std::wstring(name) + L" page", kPage), 0);
    }
    ASSERT_TRUE(InitialProfile(engine, L"Default"));
    ASSERT_TRUE(SetProfile(engine, L"Start"));
    engine.OnForeground(L"\\Device\\HarddiskVolume1\\host\\own.exe");
    ASSERT_FALSE(engine.preview);
    ASSERT_TRUE(SetProfile(engine, L"Start"));
    host.Forget();
    // A program the watcher was not allowed to open is not the host: no
    // preview, and the default profile as for any unbound program.
    engine.OnForeground(L"");
    EXPECT_FALSE(engine.preview);
    EXPECT_FALSE(engine.keyMse.IsPreview());
    {
        LockGuard guard(engine.lock);
        ASSERT_NE(engine.currentProfile, nullptr);
        EXPECT_EQ(engine.currentProfile->name, L"Default");
    }
    const std::vector<ProfilePageCall> told{{L"Default", L"Default page", L""}};
    EXPECT_EQ(host.PageCalls(), told);
}
