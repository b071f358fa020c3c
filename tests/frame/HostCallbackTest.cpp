// A host that calls exports from inside its callbacks, against the library's
// own engine object (the export sources are linked in, the controllers are
// scripted). Whatever it calls, nothing hangs: inside a callback raised on an
// engine thread or under an engine lock every export that takes a lock or
// stops a thread refuses at once with its failure value, the lock-free ones
// keep working; a status callback, which runs on the host's own thread with
// no engine lock held, may use the control exports.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeInput.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"
#include "support/WaitFor.h"
#include "support/Watchdog.h"
#include "watch/ProcessPath.h"

namespace {
using I = int32_t;

constexpr DWORD kStepLimitMs = 20000;
const wchar_t kGameA[] = L"C:\\games\\a.exe";   // bound to Q
const wchar_t kOther[] = L"C:\\games\\other.exe";  // no binding
const I kButton3 = static_cast<I>(ORV_BUTTON(3));
const I kKeys = static_cast<I>(ORV_ACTION_KIND(ORV_KIND_KEYS));

FakeWorld& World() {
    static FakeWorld world;
    return world;
}

class LibraryEnvironment : public testing::Environment {
    void SetUp() override {
        World().AddController(L"Pad", 0x028E045E);
        ASSERT_TRUE(LibraryAttach(World().System()));
        ASSERT_NE(LibraryEngine(), nullptr);
    }
    void TearDown() override {
        LibraryEngine()->End();
        LibraryDetach(true);
    }
};
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new LibraryEnvironment);

OrvMain& Engine() { return *LibraryEngine(); }

// One export as the host would call it: its documented failure value, and
// whether it takes no engine lock (and so keeps working inside callbacks).
struct Export {
    const char* name;
    int64_t failure;
    bool lockless;
    std::function<int64_t()> call;
};

std::vector<Export> EveryExport() {
    static wchar_t text[ORV_TEXT_BUFFER_CHARS];
    static wchar_t text2[ORV_TEXT_BUFFER_CHARS];
    static ORV_BOOL flag1, flag2;
    static wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Ordered so that the calls which end or restart come last: in a status
    // callback, where they work, everything after them finds the engine gone.
    return {
        {"InitialProfile", 0, false, [] { return API_InitialProfile(L"Q"); }},
        {"SetProfile", 0, false, [] { return API_SetProfile(L"P"); }},
        {"AddProfile", -1, false,
         [] { return API_AddProfile(L"N", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""); }},
        {"UpdateProfile", 0, false,
         [] { return API_UpdateProfile(L"N", L"N", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""); }},
        {"AddPage", -1, false, [] { return API_AddPage(L"N", L"main", -1, 0, 0, 0, 0, 0, 0); }},
        {"UpdatePage", 0, false, [] { return API_UpdatePage(L"N", L"main", L"main", -1, 0, 0, 0, 0, 0, 0); }},
        {"AddFunction", -1, false,
         [] { return API_AddFunction(L"N", L"main", kButton3, kKeys, 0, 0x41, 0, 0, 0, 0, 0); }},
        {"UpdateFunction", 0, false,
         [] { return API_UpdateFunction(L"N", L"main", kButton3, 0, kKeys, 0, 0x42, 0, 0, 0, 0, 0); }},
        {"RemoveFunction", 0, false, [] { return API_RemoveFunction(L"N", L"main", kButton3, 0); }},
        {"ClearFunction", 0, false, [] { return API_ClearFunction(L"N", L"main"); }},
        {"RemovePage", 0, false, [] { return API_RemovePage(L"N", L"main"); }},
        {"ClearPage", 0, false, [] { return API_ClearPage(L"N"); }},
        {"RemoveProfile", 0, false, [] { return API_RemoveProfile(L"N"); }},
        {"AddProcess", -1, false, [] { return API_AddProcess(L"C:\\games\\n.exe", L"N", L"P"); }},
        {"UpdateProcess", 0, false, [] { return API_UpdateProcess(L"C:\\games\\n.exe", L"N", L"P"); }},
        {"RemoveProcess", 0, false, [] { return API_RemoveProcess(L"C:\\games\\n.exe"); }},
        {"SetAssignJoyLimit", 0, false, [] { return API_SetAssignJoyLimit(0, 0, 1, 99, 100, 0, 0); }},
        {"UpdateAssignJoyFunc", 0, false,
         [] { return API_UpdateAssignJoyFunc(0, kButton3, static_cast<I>(ORV_BUTTON(4))); }},
        {"ClearAssignJoyFunc", 0, false, [] { return API_ClearAssignJoyFunc(0); }},
        {"UpdateAssignJoyPair", 0, false,
         [] {
             return API_UpdateAssignJoyPair(0, static_cast<I>(ORV_CLASS_PAIR0),
                                            static_cast<I>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE)),
                                            static_cast<I>(ORV_TRIGGER(ORV_CLASS_Y, ORV_SUB_POSITIVE)));
         }},
        {"ClearAssignJoyPair", 0, false, [] { return API_ClearAssignJoyPair(0); }},
        {"GetJoystickCount", -1, false, [] { return API_GetJoystickCount(); }},
        {"GetJoystickInf", 0, false, [] { return API_GetJoystickInf(0, &flag1, &flag2, text, text2); }},
        {"ControlProfileSound", 0, false, [] { return API_ControlProfileSound(0); }},
        {"ReportOrv", 0, false, [] { return API_ReportOrv(1); }},
        {"ControlOrv", 0, false, [] { return API_ControlOrv(1); }},
        {"PauseOrv", 0, false, [] { return API_PauseOrv(); }},
        {"ResumeOrv", 0, false, [] { return API_ResumeOrv(); }},
        {"ResetOrv", 0, false, [] { return API_ResetOrv(); }},
        // Lock-free: these work wherever they are called.
        {"GetLaunchCode", 0, true, [] { return static_cast<int64_t>(API_GetLaunchCode(L"") == 0x811C9DC5u); }},
        {"WatchProcess", 0, true, [] { return API_WatchProcess(1) == 0 && Engine().watchProcess; }},
        {"SetMainHWND", 0, true,
         [] {
             API_SetMainHWND(nullptr);
             return static_cast<int64_t>(Engine().mainWindow == nullptr);
         }},
        {"GetDataFolder", 0, true,
         [] {
             text[0] = 0;
             API_GetDataFolder(text);
             return static_cast<int64_t>(text[0] != 0);
         }},
        {"GetUserFolder", 0, true,
         [] {
             text[0] = 0;
             API_GetUserFolder(text);
             return static_cast<int64_t>(text[0] != 0);
         }},
        {"Log", 0, true,
         [] {
             API_Log(L"from inside a callback: %d", 1);
             return int64_t{1};
         }},
        {"JudgeX64Exe", 0, true, [] { return static_cast<int64_t>(API_JudgeX64Exe(self, &flag1) != 0); }},
        {"SetCBOnReport", 0, true,
         [] {
             SetCBOnReport(nullptr);
             return int64_t{1};
         }},
        {"OnReport", 0, true, [] { return static_cast<int64_t>(OnReport(7) == 0); }},
        // The state queries read copies behind a lock of their own.
        {"GetCurrentProfile", 0, true,
         [] {
             text[0] = 0;
             return static_cast<int64_t>(API_GetCurrentProfile(text, ORV_TEXT_BUFFER_CHARS) == 1 && text[0] != 0);
         }},
        {"GetCurrentPage", 0, true,
         [] { return static_cast<int64_t>(API_GetCurrentPage(-1, text, ORV_TEXT_BUFFER_CHARS) == 1 &&
                                          std::wstring(text) == L"main"); }},
        {"IsPreview", 0, true, [] { return static_cast<int64_t>(API_IsPreview() == (Engine().preview ? 1 : 0)); }},
        {"CheckProfile", -1, false, [] { return static_cast<int64_t>(API_CheckProfile(L"P", nullptr) == 0 ? 1 : -1); }},
        // Configuration wipes, restarts and ends.
        {"ClearProcess", 0, false, [] { return API_ClearProcess(); }},
        {"ClearProfile", 0, false, [] { return API_ClearProfile(); }},
        {"ClearAllData", 0, false, [] { return API_ClearAllData(); }},
        {"UpdateJoystick", 0, false, [] { return API_UpdateJoystick(); }},
        // The default again, so the calls that work leave the timing as it was.
        {"SetPollPeriod", 0, false, [] { return static_cast<int64_t>(API_SetPollPeriod(15)); }},
        {"UpdateOrv", 0, false, [] { return API_UpdateOrv(); }},
        {"BeginOrv", 0, false, [] { return API_BeginOrv(); }},
        {"EndOrv", 0, false, [] { return API_EndOrv(); }},
    };
}

// What the callbacks saw: per callback, the result of every export called
// from inside its first call.
std::mutex g_mutex;
std::vector<std::pair<std::string, std::vector<int64_t>>> g_runs;
std::atomic<const char*> g_armed{nullptr};  // the callback that is to run the table next
std::vector<int32_t> g_reasons;  // API_GetLastReason after each call of the last table run

void RunTableIfArmed(const char* callback) {
    const char* expected = callback;
    if (!g_armed.compare_exchange_strong(expected, nullptr)) return;
    std::vector<int64_t> results;
    std::vector<int32_t> reasons;
    for (const Export& e : EveryExport()) {
        results.push_back(e.call());
        reasons.push_back(API_GetLastReason(nullptr, 0));
    }
    std::lock_guard<std::mutex> g(g_mutex);
    g_runs.push_back({callback, std::move(results)});
    g_reasons = std::move(reasons);
}

int32_t ORV_CALLBACK OnStatusCb(const wchar_t*) {
    RunTableIfArmed("status");
    return 0;
}
int32_t ORV_CALLBACK OnDeviceChangeCb() {
    RunTableIfArmed("device change");
    return 0;
}
int32_t ORV_CALLBACK OnProfilePageCb(const wchar_t*, const wchar_t*, const wchar_t* third) {
    RunTableIfArmed(third[0] ? "profile switch" : "page change");
    return 0;
}
int32_t ORV_CALLBACK OnXyzCb(I, I, I, I, I, I, I, I, I, I, I, I, I) {
    RunTableIfArmed("xyz");
    return 0;
}
int32_t ORV_CALLBACK OnPairCb(I, I, I, I, I, I, I, I, I, I, I) {
    RunTableIfArmed("pair");
    return 0;
}
int32_t ORV_CALLBACK OnSliderCb(I, I, I, I, I) {
    RunTableIfArmed("slider");
    return 0;
}
int32_t ORV_CALLBACK OnPovCb(I, I, I, I, I, I, I, I, I) {
    RunTableIfArmed("pov");
    return 0;
}
int32_t ORV_CALLBACK OnButtonCb(I, uint32_t, const uint8_t*, const int32_t*) {
    RunTableIfArmed("button");
    return 0;
}
int32_t ORV_CALLBACK OnActionCb(const wchar_t*, const wchar_t*, const uint8_t*, I, I, I, I, I, I, I, const uint8_t*,
                                I) {
    RunTableIfArmed("action");
    return 0;
}
int32_t ORV_CALLBACK OnLaunchCb(const wchar_t*, const wchar_t*, const wchar_t*) {
    RunTableIfArmed("launch");
    return 0;
}

std::vector<std::pair<std::string, std::vector<int64_t>>> TakeRuns() {
    std::lock_guard<std::mutex> g(g_mutex);
    auto runs = std::move(g_runs);
    g_runs.clear();
    return runs;
}

// Started, with profiles P and Q (page "main" each), the binding of game a to
// Q, P active, reports on, and the engine previewing: the watcher is stopped
// so that no window of another test changes that.
void StartConfigured() {
    ASSERT_TRUE(API_BeginOrv());
    Engine().watch.Stop(1000);
    Engine().preview = true;
    for (const wchar_t* name : {L"P", L"Q"}) {
        ASSERT_GE(API_AddProfile(name, L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(API_AddPage(name, L"main", -1, 0, 0, 0, 0, 0, 0), 0);
    }
    ASSERT_GE(API_AddProcess(kGameA, L"Game A", L"Q"), 0);
    ASSERT_TRUE(API_SetProfile(L"P"));
    ASSERT_TRUE(API_ReportOrv(1));
}

void RegisterAll() {
    SetCBOnStatus(&OnStatusCb);
    SetCBOnDeviceChange(&OnDeviceChangeCb);
    SetCBOnProfilePage(&OnProfilePageCb);
    SetCBOnXYZRot(&OnXyzCb);
    SetCBOnPair(&OnPairCb);
    SetCBOnSliderTrigger(&OnSliderCb);
    SetCBOnPov(&OnPovCb);
    SetCBOnButton(&OnButtonCb);
    SetCBOnAction(&OnActionCb);
    SetCBOnLaunch(&OnLaunchCb);
}

void UnregisterAll() {
    SetCBOnStatus(nullptr);
    SetCBOnDeviceChange(nullptr);
    SetCBOnProfilePage(nullptr);
    SetCBOnXYZRot(nullptr);
    SetCBOnPair(nullptr);
    SetCBOnSliderTrigger(nullptr);
    SetCBOnPov(nullptr);
    SetCBOnButton(nullptr);
    SetCBOnAction(nullptr);
    SetCBOnLaunch(nullptr);
}

BOOL CALLBACK SendDeviceChange(HWND window, LPARAM) {
    SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    return TRUE;
}

class HostCallbacks : public testing::Test {
protected:
    void SetUp() override {
        TakeRuns();
        g_armed = nullptr;
    }
    void TearDown() override {
        UnregisterAll();
        API_EndOrv();
    }
};

// The statuses a status callback saw, and what its control calls returned.
std::vector<std::wstring> g_statuses;
std::vector<int> g_controlResults;

int32_t ORV_CALLBACK StatusCallsControl(const wchar_t* text) {
    g_statuses.push_back(text);
    g_controlResults = {API_ReportOrv(1), API_ControlOrv(1), API_PauseOrv(), API_ResetOrv(), API_EndOrv()};
    return 0;
}

TEST_F(HostCallbacks, AStatusCallbackMayUseTheControlExports) {
    StartConfigured();
    g_statuses.clear();
    g_controlResults.clear();
    SetCBOnStatus(&StatusCallsControl);
    {
        Watchdog dog("a second Begin whose status callback calls the control exports", kStepLimitMs);
        EXPECT_FALSE(API_BeginOrv());
    }
    EXPECT_EQ(g_statuses, std::vector<std::wstring>{L"cannot start report thread."});
    EXPECT_EQ(g_controlResults, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_FALSE(Engine().IsStarted());  // the callback's End
}

TEST_F(HostCallbacks, EveryExportFromInsideEveryCallbackReturnsAtOnce) {
    StartConfigured();
    RegisterAll();
    // Each step raises one callback; the table runs inside its first call.
    struct Step {
        const char* callback;
        std::function<void()> raise;
    } steps[] = {
        // A host thread inside a configuration call, holding the locks.
        {"page change", [] { API_SetProfile(L"Q"); }},
        // The watcher's switches, here from a thread of the test's own.
        {"profile switch",
         [] {
             std::thread watcher([] { Engine().OnForeground(ToDevicePath(kGameA)); });
             watcher.join();
             Engine().preview = true;
         }},
        {"profile switch",
         [] {
             ASSERT_TRUE(API_InitialProfile(L"Q"));
             std::thread watcher([] { Engine().OnForeground(ToDevicePath(kOther)); });
             watcher.join();
             Engine().preview = true;
         }},
        // The report thread, holding the report queue's lock.
        {"xyz", [] { Engine().OnXYZRot(0, 0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6); }},
        {"pair", [] { Engine().OnPair(0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }},
        {"slider", [] { Engine().OnSliderTrigger(0, 0, 1, 2, 3, 4); }},
        {"pov", [] { Engine().OnPov(0, 0, 1, 0, 0, 0, 1000, 0, 0, 0); }},
        {"button",
         [] {
             uint8_t states[32] = {1};
             int32_t presses[32] = {1000};
             Engine().OnButton(0, 0, 1, states, presses);
         }},
        {"action",
         [] {
             const uint8_t keys[] = {0x41};
             Engine().ReportOutput(keys, 1, 0, 0, 0, 0, -1, -1, nullptr, 0);
         }},
        {"launch", [] { Engine().ReportLaunch(L"Game A"); }},
        // Inside the joystick window's message, on the thread that began.
        {"device change", [] { EnumThreadWindows(GetCurrentThreadId(), &SendDeviceChange, 0); }},
    };
    const std::vector<Export> exports = EveryExport();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.callback);
        ASSERT_TRUE(Engine().IsStarted());
        // P active before each step, so that each switch is a change.
        ASSERT_TRUE(API_SetProfile(L"P"));
        TakeRuns();
        g_armed = step.callback;
        {
            Watchdog dog(std::string("every export inside the ") + step.callback + " callback", kStepLimitMs);
            step.raise();
            ASSERT_TRUE(WaitFor([] {
                std::lock_guard<std::mutex> g(g_mutex);
                return !g_runs.empty();
            }));
        }
        // The export that raised the callback on this thread keeps its own
        // reason, whatever the callback's calls were told.
        if (std::string(step.callback) == "page change") {
            EXPECT_EQ(API_GetLastReason(nullptr, 0), ORV_REASON_NONE);
        }
        auto runs = TakeRuns();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].second.size(), exports.size());
        for (size_t i = 0; i < exports.size(); ++i) {
            SCOPED_TRACE(exports[i].name);
            std::lock_guard<std::mutex> g(g_mutex);
            ASSERT_EQ(g_reasons.size(), exports.size());
            if (exports[i].lockless) {
                EXPECT_EQ(runs[0].second[i], 1);
                EXPECT_NE(g_reasons[i], ORV_REASON_IN_CALLBACK);
            } else {
                EXPECT_EQ(runs[0].second[i], exports[i].failure);
                EXPECT_EQ(g_reasons[i], ORV_REASON_IN_CALLBACK);
            }
        }
    }
}

TEST_F(HostCallbacks, InsideAStatusOnlyTheExportsThatRaiseStatusesRefuse) {
    StartConfigured();
    RegisterAll();
    g_armed = "status";
    {
        Watchdog dog("every export inside the status callback", kStepLimitMs);
        EXPECT_FALSE(API_BeginOrv());
    }
    // Its own reason, not the last one of the calls its status made.
    EXPECT_EQ(API_GetLastReason(nullptr, 0), ORV_REASON_STARTED);
    auto runs = TakeRuns();
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<Export> exports = EveryExport();
    ASSERT_EQ(runs[0].second.size(), exports.size());
    for (size_t i = 0; i < exports.size(); ++i) {
        SCOPED_TRACE(exports[i].name);
        const std::string name = exports[i].name;
        if (name == "BeginOrv" || name == "UpdateOrv" || name == "UpdateJoystick") {
            EXPECT_EQ(runs[0].second[i], exports[i].failure);
            EXPECT_EQ(g_reasons[i], ORV_REASON_IN_CALLBACK);
        } else if (exports[i].lockless || name == "EndOrv" || name == "SetProfile" || name == "ReportOrv" ||
                   name == "CheckProfile") {
            EXPECT_EQ(runs[0].second[i], 1);  // it worked
        }
    }
    EXPECT_FALSE(Engine().IsStarted());  // the table's End
}
}  // namespace
