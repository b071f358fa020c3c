// The engine object with scripted controllers: where input events go, what
// the host is told, and the joystick start inside Begin.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeInput.h"
#include "frame/Callbacks.h"
#include "frame/ZeroFilled.h"
#include "main/OrvMain.h"
#include "support/HostWindow.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"

namespace {

// What the host's callbacks received.
struct HostLog {
    std::mutex m;
    std::vector<std::string> calls;  // kind and arguments
    std::vector<std::wstring> statuses;
    std::atomic<int> deviceChanges{0};
    std::atomic<DWORD> lastThread{0};
    void Add(std::string s) {
        std::lock_guard<std::mutex> g(m);
        calls.push_back(std::move(s));
        lastThread = GetCurrentThreadId();
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(m);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};
HostLog* g_host = nullptr;

std::string Join(const char* kind, std::initializer_list<int32_t> v) {
    std::string s = kind;
    for (int32_t x : v) s += " " + std::to_string(x);
    return s;
}

int32_t ORV_CALLBACK HostXYZRot(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                                int32_t h, int32_t i, int32_t j, int32_t k, int32_t l, int32_t m) {
    g_host->Add(Join("xyz", {a, b, c, d, e, f, g, h, i, j, k, l, m}));
    return 0;
}
int32_t ORV_CALLBACK HostPair(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                              int32_t h, int32_t i, int32_t j, int32_t k) {
    g_host->Add(Join("pair", {a, b, c, d, e, f, g, h, i, j, k}));
    return 0;
}
int32_t ORV_CALLBACK HostSlider(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    g_host->Add(Join("slider", {a, b, c, d, e}));
    return 0;
}
int32_t ORV_CALLBACK HostPov(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                             int32_t h, int32_t i) {
    g_host->Add(Join("pov", {a, b, c, d, e, f, g, h, i}));
    return 0;
}
int32_t ORV_CALLBACK HostButton(int32_t joyId, uint32_t mask, const uint8_t* states, const int32_t* presses) {
    g_host->Add(Join("button", {joyId, static_cast<int32_t>(mask), states[1], presses[1]}));
    return 0;
}
int32_t ORV_CALLBACK HostStatus(const wchar_t* text) {
    std::lock_guard<std::mutex> g(g_host->m);
    g_host->statuses.push_back(text);
    return 0;
}
int32_t ORV_CALLBACK HostDeviceChange() {
    ++g_host->deviceChanges;
    g_host->lastThread = GetCurrentThreadId();
    return 0;
}
std::string Narrow(const wchar_t* w) { return std::string(w, w + wcslen(w)); }
int32_t ORV_CALLBACK HostProfilePage(const wchar_t* a, const wchar_t* b, const wchar_t* c) {
    g_host->Add("page " + Narrow(a) + "|" + Narrow(b) + "|" + Narrow(c));
    return 0;
}
int32_t ORV_CALLBACK HostLaunch(const wchar_t* a, const wchar_t* b, const wchar_t* c) {
    g_host->Add("launch " + Narrow(a) + "|" + Narrow(b) + "|" + Narrow(c));
    return 0;
}
int32_t ORV_CALLBACK HostReport(int32_t value) {
    g_host->Add(Join("report", {value}));
    return 0;
}

struct EngineLog : EngineEventSink {
    std::vector<std::string> calls;
    void EngineXYZRot(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) override {
        calls.push_back(Join("xyz", {a, b, c, d, e, f, g}));
    }
    void EnginePair(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                    int32_t i) override {
        calls.push_back(Join("pair", {a, b, c, d, e, f, g, h, i}));
    }
    void EngineSliderTrigger(int32_t a, int32_t b, int32_t c) override { calls.push_back(Join("slider", {a, b, c})); }
    void EnginePov(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                   int32_t i) override {
        calls.push_back(Join("pov", {a, b, c, d, e, f, g, h, i}));
    }
    void EngineButton(int32_t joyId, uint32_t mask, const uint8_t* states, const int32_t* presses) override {
        calls.push_back(Join("button", {joyId, static_cast<int32_t>(mask), states[1], presses[1]}));
    }
};

class InputRouting : public testing::Test {
protected:
    void SetUp() override {
        g_host = &host;
        CallbackRegistry& cb = Callbacks();
        cb.xyzRot = &HostXYZRot;
        cb.pair = &HostPair;
        cb.sliderTrigger = &HostSlider;
        cb.pov = &HostPov;
        cb.button = &HostButton;
        cb.status = &HostStatus;
        cb.deviceChange = &HostDeviceChange;
        cb.report = &HostReport;
        cb.profilePage = &HostProfilePage;
        cb.launch = &HostLaunch;
        engine = MakeZeroFilled<OrvMain>(world.System());
    }
    void TearDown() override {
        engine.reset();
        g_host = nullptr;
    }
    void EnableReports() {
        engine->report.SetEnabled(true);
    }
    void RaiseAll() {
        uint8_t states[32] = {0, 2};
        int32_t presses[32] = {0, 700};
        engine->OnXYZRot(0, 3, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16);
        engine->OnPair(0, 3, 1, 2, 3, 4, 450, 9, 1000, -900, 8, 500);
        engine->OnSliderTrigger(0, 3, 100, -200, 30, 40);
        engine->OnPov(0, 3, 1, 2, 4, 8, 10, 20, 30, 40);
        engine->OnButton(0, 3, 0x2, states, presses);
        // The host's copies are taken now: the arrays go out of scope.
        engine->report.Deliver();
    }

    ScopedCallbacks callbacks;  // outlives the engine
    FakeWorld world;
    HostLog host;
    ZeroFilledPtr<OrvMain> engine;
};

const std::vector<std::string> kHostSees = {
    "xyz 3 1 2 3 4 5 6 11 12 13 14 15 16", "pair 3 1 2 3 4 450 9 1000 -900 8 500", "slider 3 100 -200 30 40",
    "pov 3 1 2 4 8 10 20 30 40", "button 3 2 2 700"};
// The engine gets the values it uses: no averages, no speeds.
const std::vector<std::string> kEngineSees = {"xyz 3 1 2 3 4 5 6", "pair 3 1 2 3 4 450 1000 -900 500",
                                              "slider 3 100 -200", "pov 3 1 2 4 8 10 20 30 40", "button 3 2 2 700"};
}  // namespace

TEST_F(InputRouting, PreviewGoesToTheHostEngineRunningToTheEngine) {
    struct Row { bool preview, engineRunning; bool hostSees, engineSees; };
    const Row rows[] = {{true, false, true, false}, {false, true, false, true}, {true, true, true, true},
                        {false, false, false, false}};
    EnableReports();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "preview " << r.preview << " engine " << r.engineRunning);
        EngineLog engineLog;
        engine->engineSink = &engineLog;
        engine->preview = r.preview;
        engine->engineRunning = r.engineRunning;
        RaiseAll();
        std::vector<std::string> seen = host.Take();
        std::sort(seen.begin(), seen.end());
        std::vector<std::string> expected = r.hostSees ? kHostSees : std::vector<std::string>{};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(engineLog.calls, r.engineSees ? kEngineSees : std::vector<std::string>{});
        engine->engineSink = nullptr;
    }
}

TEST_F(InputRouting, WithoutAnEngineTheEventsStillReachTheHost) {
    EnableReports();
    engine->preview = true;
    engine->engineRunning = true;
    RaiseAll();
    EXPECT_EQ(host.Take().size(), kHostSees.size());
}

TEST_F(InputRouting, OnlyDeviceNodeChangesReachTheHost) {
    struct Row { WPARAM code; int reaches; };
    const Row rows[] = {{DBT_DEVNODES_CHANGED, 1}, {DBT_DEVICEARRIVAL, 0}, {DBT_DEVICEREMOVECOMPLETE, 0}, {0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        host.deviceChanges = 0;
        engine->OnDeviceChange(r.code, 0);
        EXPECT_EQ(host.deviceChanges.load(), r.reaches);
    }
    Callbacks().deviceChange = nullptr;
    engine->OnDeviceChange(DBT_DEVNODES_CHANGED, 0);  // nothing registered: skipped
    EXPECT_EQ(host.deviceChanges.load(), 0);
}

TEST_F(InputRouting, ReportSlotCallsTheHostsReportCallback) {
    engine->Report(int32_t{42});
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"report 42"}));
    Callbacks().report = nullptr;
    engine->Report(int32_t{43});
    EXPECT_TRUE(host.Take().empty());
}

TEST_F(InputRouting, BeginStartsTheJoysticksAndTheirEventsReachTheHost) {
    world.AddController(L"Stick", 0x00110022);
    world.AddController(L"Wheel", 0x00330044);
    // Events reach the host in preview: the host's main window in front.
    HostWindow window{{0, 0, 200, 150}};
    engine->SetMainWindow(window.Window());
    ASSERT_TRUE(window.Front());
    ASSERT_TRUE(engine->Begin());
    EXPECT_TRUE(engine->IsStarted());
    EXPECT_EQ(engine->joyInput.GetDeviceCount(), 2);
    EXPECT_TRUE(host.statuses.empty());
    EnableReports();
    ASSERT_EQ(engine->joyInput.SetJoyLimits(1, 2, 1, 99, 100, 0, 0), 1);
    world.controllers[1].script.state.rgbButtons[1] = 1;
    world.now += 15;
    // Polled on the pump thread, delivered by the report thread.
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& s : host.Take())
            if (s == "button 2 2 2 1") return true;
        return false;
    }));
    EXPECT_NE(host.lastThread.load(), GetCurrentThreadId());
    EXPECT_TRUE(engine->End());
    EXPECT_FALSE(engine->joyInput.IsRunning());
    EXPECT_EQ(world.directInputRefs, 0);
}

TEST_F(InputRouting, RestartRebuildsTheDeviceList) {
    world.AddController(L"Stick", 0x00110022);
    ASSERT_TRUE(engine->Begin());
    ASSERT_EQ(engine->joyInput.GetDeviceCount(), 1);
    world.AddController(L"Plugged in", 0x00330044);
    // No profile is active, so the re-arming step answers false.
    EXPECT_FALSE(engine->RestartJoystick());
    EXPECT_EQ(engine->joyInput.GetDeviceCount(), 2);
    EXPECT_TRUE(host.statuses.empty());
    world.xinputLoads = false;
    EXPECT_FALSE(engine->RestartJoystick());
    EXPECT_EQ(engine->joyInput.GetDeviceCount(), 0);
    EXPECT_EQ(host.statuses, (std::vector<std::wstring>{L"cannot start joystick routine."}));
    engine->End();
}

TEST_F(InputRouting, BeginReportsAJoystickFailureOnce) {
    world.xinputLoads = false;
    EXPECT_FALSE(engine->Begin());
    EXPECT_FALSE(engine->IsStarted());
    EXPECT_EQ(host.statuses, (std::vector<std::wstring>{L"cannot start joystick routine."}));
    EXPECT_FALSE(engine->joyInput.IsRunning());
    engine->End();
}

namespace {
ProfileSettings Settings(const wchar_t* startPage) {
    return ProfileSettings{startPage, {0, 0, 0, 100, 100, 0, 0}, {L"", L"", L"", L""}};
}
const PageWords kPage = {static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0};
}  // namespace

TEST_F(InputRouting, PageChangesAreToldOnlyWhilePreviewing) {
    LockGuard guard(engine->lock);
    Profile& p = engine->config.AddProfileRecord(L"Race", Settings(L"Drive"));
    Page& a = engine->config.AddPageRecord(p, L"Drive", kPage);
    Page& b = engine->config.AddPageRecord(p, L"Pit", kPage);
    engine->currentProfile = &p;
    engine->currentPage = &a;
    engine->preview = true;
    engine->NotifyPage(&p, &a);  // already current
    EXPECT_TRUE(host.Take().empty());
    engine->NotifyPage(&p, &b);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"page Race|Pit|"}));
    EXPECT_EQ(engine->currentPage, &b);
    engine->preview = false;
    engine->NotifyPage(&p, &a);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(engine->currentPage, &a);
    engine->NotifyPage(nullptr, &b);
    engine->NotifyPage(&p, nullptr);
    EXPECT_EQ(engine->currentPage, &a);
    EXPECT_TRUE(host.Take().empty());
}

TEST_F(InputRouting, ProfileSwitchesAreToldOnlyWhileAnotherProgramIsInFront) {
    LockGuard guard(engine->lock);
    Profile& p = engine->config.AddProfileRecord(L"Race", Settings(L"Drive"));
    ProcessBinding* binding =
        engine->config.AddBindingRecord(L"\\Device\\game.exe", L"C:\\game.exe", L"The Game", L"Race", 1);
    ASSERT_TRUE(binding);
    engine->preview = true;
    engine->NotifyProfile(&p, L"\\Device\\other.exe");
    engine->NotifyProcessProfile(&p, binding);
    EXPECT_TRUE(host.Take().empty());
    engine->preview = false;
    engine->NotifyProfile(&p, L"other.exe");
    engine->NotifyProcessProfile(&p, binding);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"page Race|Drive|other.exe", "page Race|Drive|The Game"}));
}

TEST_F(InputRouting, LaunchIsReportedWhilePreviewingWithAnActivePage) {
    EnableReports();
    {
        LockGuard guard(engine->lock);
        Profile& p = engine->config.AddProfileRecord(L"Race", Settings(L"Drive"));
        engine->currentPage = &engine->config.AddPageRecord(p, L"Drive", kPage);
        engine->PublishActiveNames();  // as every change of the active page does
        engine->preview = true;
        engine->ReportLaunch(L"game.exe");  // no current profile yet
        engine->report.Deliver();
        EXPECT_TRUE(host.Take().empty());
        engine->currentProfile = &p;
        engine->PublishActiveNames();
        engine->preview = false;
        engine->ReportLaunch(L"game.exe");
        engine->report.Deliver();
        EXPECT_TRUE(host.Take().empty());
        engine->preview = true;
        engine->ReportLaunch(L"game.exe");
    }
    engine->report.Deliver();
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"launch Race|Drive|game.exe"}));
}

namespace {
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}
}  // namespace

TEST_F(InputRouting, DeviceChangeMessagesReachTheHostOnTheStartingThread) {
    ASSERT_TRUE(engine->Begin());
    // The joystick window belongs to this thread, which called Begin.
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    ASSERT_FALSE(windows.empty());
    for (HWND w : windows) {
        PostMessageW(w, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        PostMessageW(w, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    }
    MSG msg;
    ASSERT_TRUE(WaitFor([&] {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return host.deviceChanges > 0;
    }));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(host.deviceChanges.load(), 1);  // the arrival notice did not count
    EXPECT_EQ(host.lastThread.load(), GetCurrentThreadId());
    engine->End();
}
