// The shipped OrvaneRun.dll as a host sees it: LoadLibraryW, GetProcAddress.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "support/ProcessCounts.h"
#include "support/HelperThread.h"
#include "support/Utf16File.h"
#include "support/WaitFor.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "orvane/OrvaneRun.h"

namespace {
// Checks the engine library from outside, calling it through pointers fetched by export name. The
// Library fixture loads the module for each test and caches begin and end; its teardown frees
// whatever is still loaded, so a test that unloads the module itself either nulls dll or loads it
// again. Started-state tests run begin, then the calls under test, then end, while the unload
// tests leave out end on purpose. Callbacks at namespace scope record into globals that outlive a
// test, so tests reading the collected statuses clear them first.
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    // The step through void* lets a FARPROC become an unrelated function type without a compiler
    // warning about function casts. A name that is not exported gives null. Nothing checks Fn
    // against the real export, so a wrong signature shows up only at the call.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}



// Returns the ids of the process's threads except the calling one. It is a snapshot: threads may
// start or end right after it.
std::vector<DWORD> ThreadIds() {
    std::vector<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te{};
    // Thread32First fails unless dwSize is set beforehand.
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) {
        // A thread snapshot covers the whole system whatever process id is passed, so the owner
        // has to be compared here.
        if (te.th32OwnerProcessID == GetCurrentProcessId() && te.th32ThreadID != GetCurrentThreadId())
            ids.push_back(te.th32ThreadID);
    }
    CloseHandle(snap);
    return ids;
}

class Library : public testing::Test {
protected:
    // Loading sits in its own method because tests call it again after unloading. A fatal failure
    // in it during SetUp keeps gtest from running the test body, so tests use begin and end
    // without checking them.
    void SetUp() override { Load(); }
    void Load() {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_TRUE(dll) << GetLastError();
        begin = Proc<ORV_BOOL (*)()>(dll, "API_BeginOrv");
        end = Proc<ORV_BOOL (*)()>(dll, "API_EndOrv");
        ASSERT_TRUE(begin && end);
    }
    // Runs even when an assertion ended the test early, so a module still loaded at that point is
    // released here.
    void TearDown() override {
        if (dll) FreeLibrary(dll);
    }
    // The export receives no buffer length, so the caller has to provide enough room for the whole
    // path. It needs no begin first.
    std::wstring UserFolder() {
        wchar_t buffer[MAX_PATH + 16] = {};
        Proc<void (*)(wchar_t*)>(dll, "API_GetUserFolder")(buffer);
        return buffer;
    }
    // Null while the test itself has the module unloaded.
    HMODULE dll = nullptr;
    // Both pointers lead into the loaded module. After FreeLibrary they are stale until Load, or
    // the test, fetches them again.
    ORV_BOOL (*begin)() = nullptr;
    ORV_BOOL (*end)() = nullptr;
};

// Each SetCBOn name has a partner starting with On: the first registers a callback, the second
// calls it. A new export is covered only once its name is added here.
const char* const kExports[] = {
    "API_BeginOrv", "API_EndOrv", "API_UpdateOrv", "API_ControlOrv", "API_ReportOrv", "API_PauseOrv",
    "API_ResumeOrv", "API_ResetOrv", "API_ClearAllData", "API_ControlProfileSound", "API_WatchProcess",
    "API_SetMainHWND", "API_SetPollPeriod", "API_GetJoystickCount", "API_GetJoystickInf", "API_UpdateJoystick",
    "API_SetAssignJoyLimit", "API_UpdateAssignJoyFunc", "API_ClearAssignJoyFunc", "API_UpdateAssignJoyPair",
    "API_ClearAssignJoyPair", "API_InitialProfile", "API_SetProfile", "API_ClearProfile", "API_RemoveProfile",
    "API_AddProfile", "API_UpdateProfile", "API_ClearPage", "API_RemovePage", "API_AddPage", "API_UpdatePage",
    "API_ClearFunction", "API_RemoveFunction", "API_AddFunction", "API_UpdateFunction", "API_ClearProcess",
    "API_RemoveProcess", "API_AddProcess", "API_UpdateProcess", "API_GetLaunchCode", "API_GetDataFolder",
    "API_GetUserFolder", "API_Log", "API_JudgeX64Exe", "API_GetCurrentProfile", "API_GetCurrentPage",
    "API_IsPreview", "API_CheckProfile", "API_GetLastReason", "SetCBOnReport", "SetCBOnStatus", "SetCBOnDeviceChange",
    "SetCBOnProfilePage", "SetCBOnXYZRot", "SetCBOnPair", "SetCBOnSliderTrigger", "SetCBOnPov", "SetCBOnButton",
    "SetCBOnAction", "SetCBOnLaunch", "OnReport", "OnStatus", "OnDeviceChange", "OnProfilePage", "OnXYZRot",
    "OnPair", "OnSliderTrigger", "OnPov", "OnButton", "OnAction", "OnLaunch"};
}  // namespace

TEST_F(Library, EveryExportIsThereByItsPlainName) {
    for (const char* name : kExports) {
        SCOPED_TRACE(name);
        // EXPECT rather than ASSERT, so one run reports every missing name. The lookup is exact,
        // so a decorated stdcall name would not match.
        EXPECT_TRUE(GetProcAddress(dll, name));
    }
}

// Before begin, each export called here must answer with its refusal value: 0 for the ORV_BOOL
// ones and the launch code, -1 for the joystick count and the two adding calls.
TEST_F(Library, ClosedGatesBeforeBegin) {
    const wchar_t* s = L"x";
    // Lambdas without captures convert to plain function pointers, which lets exports of different
    // signatures share one table. Rows whose export takes no string ignore the second argument.
    struct Bool0 { const char* name; ORV_BOOL (*call)(HMODULE, const wchar_t*); };
    const Bool0 bools[] = {
        {"API_InitialProfile", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*)>(d, "API_InitialProfile")(t); }},
        {"API_SetProfile", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*)>(d, "API_SetProfile")(t); }},
        {"API_RemoveProfile", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*)>(d, "API_RemoveProfile")(t); }},
        {"API_ClearPage", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*)>(d, "API_ClearPage")(t); }},
        {"API_RemoveProcess", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*)>(d, "API_RemoveProcess")(t); }},
        {"API_ClearProfile", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_ClearProfile")(); }},
        {"API_ClearProcess", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_ClearProcess")(); }},
        {"API_UpdateOrv", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_UpdateOrv")(); }},
        {"API_ControlOrv", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)(int)>(d, "API_ControlOrv")(1); }},
        {"API_ReportOrv", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)(int)>(d, "API_ReportOrv")(1); }},
        {"API_PauseOrv", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_PauseOrv")(); }},
        {"API_ResumeOrv", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_ResumeOrv")(); }},
        {"API_ResetOrv", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_ResetOrv")(); }},
        {"API_ClearAllData", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_ClearAllData")(); }},
        {"API_ControlProfileSound", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)(int)>(d, "API_ControlProfileSound")(1); }},
        {"API_WatchProcess", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)(int)>(d, "API_WatchProcess")(1); }},
        {"API_UpdateJoystick", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)()>(d, "API_UpdateJoystick")(); }},
        {"API_ClearAssignJoyFunc", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)(int32_t)>(d, "API_ClearAssignJoyFunc")(0); }},
        {"API_ClearAssignJoyPair", [](HMODULE d, const wchar_t*) { return Proc<ORV_BOOL (*)(int32_t)>(d, "API_ClearAssignJoyPair")(0); }},
        {"API_RemovePage", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*, const wchar_t*)>(d, "API_RemovePage")(t, t); }},
        {"API_ClearFunction", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*, const wchar_t*)>(d, "API_ClearFunction")(t, t); }},
        {"API_UpdateProcess", [](HMODULE d, const wchar_t* t) { return Proc<ORV_BOOL (*)(const wchar_t*, const wchar_t*, const wchar_t*)>(d, "API_UpdateProcess")(t, t, t); }},
    };
    for (const Bool0& row : bools) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(dll, s), 0);
    }
    EXPECT_EQ(Proc<int32_t (*)()>(dll, "API_GetJoystickCount")(), -1);
    EXPECT_EQ(Proc<int32_t (*)(const wchar_t*, const wchar_t*, const wchar_t*)>(dll, "API_AddProcess")(s, s, s), -1);
    EXPECT_EQ(Proc<int32_t (*)(const wchar_t*, const wchar_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t)>(dll, "API_AddPage")(s, s, 0, 0, 0, 0, 0, 0, 0),
              -1);
    EXPECT_EQ(Proc<uint32_t (*)(const wchar_t*)>(dll, "API_GetLaunchCode")(L""), 0u);
}

TEST_F(Library, BeginEndAndTheStartedGate) {
    auto launchCode = Proc<uint32_t (*)(const wchar_t*)>(dll, "API_GetLaunchCode");
    auto watch = Proc<ORV_BOOL (*)(int)>(dll, "API_WatchProcess");
    auto sound = Proc<ORV_BOOL (*)(int)>(dll, "API_ControlProfileSound");
    auto setMain = Proc<void (*)(ORV_HWND)>(dll, "API_SetMainHWND");
    setMain(reinterpret_cast<ORV_HWND>(0x1234));  // works before Begin
    EXPECT_EQ(end(), 1);  // End on an engine never started
    ASSERT_EQ(begin(), 1);
    // The same call returns 0 before begin and again after end, so a nonzero code shows that the
    // gate is open.
    EXPECT_EQ(launchCode(L""), 0x811C9DC5u);
    EXPECT_EQ(launchCode(L"a"), 0x70772D5Au);
    EXPECT_EQ(watch(1), 0);
    EXPECT_EQ(watch(0), 0);
    EXPECT_EQ(sound(0x100), 1);  // only the lowest byte counts
    EXPECT_EQ(Proc<ORV_BOOL (*)()>(dll, "API_PauseOrv")(), 1);
    EXPECT_EQ(Proc<ORV_BOOL (*)()>(dll, "API_ClearAllData")(), 1);
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(end(), 1);  // End twice
    EXPECT_EQ(launchCode(L""), 0u);
    ASSERT_EQ(begin(), 1);  // startable again after End
    EXPECT_EQ(end(), 1);
}

namespace {
std::atomic<int> g_deviceChanges{0};
// The first call returns 1 + 41 = 42, which cannot be confused with the 0 a trampoline gives when
// nothing is registered. It also shows that the callback's result is passed back.
int32_t __stdcall CountDeviceChange() { return ++g_deviceChanges + 41; }
std::wstring g_lastStatus;
int32_t __stdcall RecordStatus(const wchar_t* text) {
    // Copies the text, so the check after the call does not depend on the caller's pointer.
    g_lastStatus = text;
    return 5;
}
}  // namespace

// No begin here: registering and calling callbacks has to work on an engine that was never
// started.
TEST_F(Library, TrampolinesCallTheRegisteredFunction) {
    auto setDevice = Proc<void (*)(OrvOnDeviceChange)>(dll, "SetCBOnDeviceChange");
    auto onDevice = Proc<int32_t (*)()>(dll, "OnDeviceChange");
    auto setStatus = Proc<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus");
    auto onStatus = Proc<int32_t (*)(const wchar_t*)>(dll, "OnStatus");
    EXPECT_EQ(onDevice(), 0);
    setDevice(&CountDeviceChange);
    EXPECT_EQ(onDevice(), 42);
    // Registering null removes the callback, and the trampoline goes back to returning 0.
    setDevice(nullptr);
    EXPECT_EQ(onDevice(), 0);
    setStatus(&RecordStatus);
    EXPECT_EQ(onStatus(L"hello"), 5);
    EXPECT_EQ(g_lastStatus, L"hello");
    setStatus(nullptr);
}

namespace {
std::vector<std::wstring> g_statuses;
int32_t __stdcall CollectStatus(const wchar_t* text) {
    g_statuses.push_back(text);
    return 0;
}
}  // namespace

TEST_F(Library, SecondBeginWithoutEndFailsWithTheReportStatus) {
    Proc<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus")(&CollectStatus);
    g_statuses.clear();
    ASSERT_EQ(begin(), 1);
    // A successful begin reports no status, so the single entry expected below comes from the
    // failed one.
    EXPECT_TRUE(g_statuses.empty());
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(g_statuses, std::vector<std::wstring>{L"cannot start report thread."});
    // Still started: the failed Begin changed nothing.
    EXPECT_EQ(Proc<uint32_t (*)(const wchar_t*)>(dll, "API_GetLaunchCode")(L""), 0x811C9DC5u);
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(begin(), 1);
    // Still one entry: the begin after end succeeded and added none.
    EXPECT_EQ(g_statuses.size(), 1u);
    EXPECT_EQ(end(), 1);
    Proc<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus")(nullptr);
}

TEST_F(Library, ControlOperationsWhileStarted) {
    auto control = Proc<ORV_BOOL (*)(int)>(dll, "API_ControlOrv");
    auto report = Proc<ORV_BOOL (*)(int)>(dll, "API_ReportOrv");
    auto pause = Proc<ORV_BOOL (*)()>(dll, "API_PauseOrv");
    auto resume = Proc<ORV_BOOL (*)()>(dll, "API_ResumeOrv");
    auto reset = Proc<ORV_BOOL (*)()>(dll, "API_ResetOrv");
    auto update = Proc<ORV_BOOL (*)()>(dll, "API_UpdateOrv");
    ASSERT_EQ(begin(), 1);
    EXPECT_EQ(report(1), 1);
    EXPECT_EQ(report(0), 1);
    // No profile is active: re-arming has nothing to arm.
    EXPECT_EQ(control(0), 0);
    EXPECT_EQ(control(1), 0);
    EXPECT_EQ(reset(), 0);
    EXPECT_EQ(resume(), 0);
    // Paused, re-arming is left alone and succeeds.
    EXPECT_EQ(pause(), 1);
    EXPECT_EQ(control(1), 1);
    // 0 as before the pause, since there is still no profile to arm.
    EXPECT_EQ(resume(), 0);
    EXPECT_EQ(update(), 1);  // End, then Begin
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(update(), 0);  // gate closed after End
}

TEST_F(Library, LogFileIsRewrittenAtEachLoad) {
    auto logFn = Proc<void (*)(const wchar_t*, ...)>(dll, "API_Log");
    std::wstring path = UserFolder() + L"\\Orvane.log";
    logFn(L"%s", L"first load");
    // The text reaches the file from a log thread, so the file is polled instead of being read
    // once.
    ASSERT_TRUE(WaitFor([&] { return ReadUtf16File(path).find(L"first load") != std::wstring::npos; }));
    FreeLibrary(dll);
    dll = LoadLibraryW(L"OrvaneRun.dll");
    ASSERT_TRUE(dll);
    // The old pointer belongs to the unloaded module and must be fetched anew.
    logFn = Proc<void (*)(const wchar_t*, ...)>(dll, "API_Log");
    bool bom = false;
    // Read without waiting: by the time LoadLibraryW returns, the file must already be emptied and
    // carry its byte order mark.
    std::wstring text = ReadUtf16File(path, &bom);
    EXPECT_TRUE(bom);
    EXPECT_EQ(text.find(L"first load"), std::wstring::npos);
    logFn(L"%s", L"abc");
    ASSERT_TRUE(WaitFor([&] { return ReadUtf16File(path).find(L"abc") != std::wstring::npos; }));
    text = ReadUtf16File(path);
    // Line numbering restarts with the load.
    EXPECT_EQ(text.substr(0, 3), L"1: ");
    // The prefix has a fixed width of 20 characters: 3 for the number part, 17 more up to the
    // message. Comparing to the end of the text also proves that this is the only line.
    EXPECT_EQ(text.substr(20), L" abc\n");
}

TEST_F(Library, FoldersWorkWithoutBegin) {
    wchar_t data[MAX_PATH + 16] = {};
    Proc<void (*)(wchar_t*)>(dll, "API_GetDataFolder")(data);
    std::wstring user = UserFolder();
    // The backslash and name make 7 characters; the part before them depends on the machine. For a
    // shorter path the unsigned subtraction wraps and substr throws, which fails the test too.
    EXPECT_EQ(std::wstring(data).substr(wcslen(data) - 7), L"\\Orvane");
    EXPECT_EQ(user.substr(user.size() - 7), L"\\Orvane");
}

namespace {
// Keeps a processor busy without ever yielding. The flag belongs to the test, so it has to outlive
// the thread.
DWORD WINAPI SpinWhile(void* flag) {
    auto* on = static_cast<std::atomic<bool>*>(flag);
    while (on->load()) {
    }
    return 0;
}
}  // namespace

// Unloading a started engine again and again while the machine is busy: the
// workers park in the system while the loader lock is held, and none may
// come back into the unmapped library (the process would end in a page
// fault). Busy threads of our own make the workers' waits get interrupted
// and issued again, as a loaded machine does.
TEST_F(Library, UnloadingAStartedEngineManyTimesOnABusyMachineLeavesTheProcessRunning) {
    // Drops the fixture's own reference. With it held, FreeLibrary in the loop would only lower
    // the count and never unmap the module.
    FreeLibrary(dll);
    dll = nullptr;
    std::atomic<bool> busy{true};
    std::vector<HANDLE> spinners;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    // Twice as many spinners as processors, for example 16 on 8, so the library's workers have to
    // compete for time.
    const DWORD count = info.dwNumberOfProcessors * 2;
    for (DWORD i = 0; i < count; ++i) {
        spinners.push_back(CreateThread(nullptr, 0, &SpinWhile, &busy, 0, nullptr));
    }
    for (int i = 0; i < 40; ++i) {
        HMODULE h = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_TRUE(h) << "round " << i;
        ASSERT_EQ(Proc<ORV_BOOL (*)()>(h, "API_BeginOrv")(), 1) << "round " << i;
        // Waits 0, 20, 40, 60 or 80 ms in turn, eight rounds each, so the unload meets the workers
        // at different stages of starting up.
        Sleep(static_cast<DWORD>(i % 5) * 20);
        ASSERT_TRUE(FreeLibrary(h)) << "round " << i;
    }
    // Must come before the waits, or each of them would run its full 5 seconds.
    busy = false;
    for (HANDLE t : spinners) {
        WaitForSingleObject(t, 5000);
        CloseHandle(t);
    }
    // Still here, and the library still starts.
    Load();
    EXPECT_EQ(begin(), 1);
    EXPECT_EQ(end(), 1);
}

TEST_F(Library, UnloadingAStartedEngineReturnsPromptly) {
    ASSERT_EQ(begin(), 1);
    Proc<void (*)(const wchar_t*, ...)>(dll, "API_Log")(L"about to unload");
    Sleep(200);  // let every worker reach its wait, as in a host that runs a while
    std::vector<HANDLE> threads;
    for (DWORD id : ThreadIds()) {
        // Opened before the unload, because a handle keeps the exit code readable after the thread
        // has ended. A thread that is already gone gives null and is skipped.
        if (HANDLE h = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id)) threads.push_back(h);
    }
    DWORD start = GetTickCount();
    EXPECT_TRUE(FreeLibrary(dll));
    dll = nullptr;
    // Unsigned subtraction stays correct when the tick counter wraps.
    EXPECT_LT(GetTickCount() - start, 3000u);
    // The library's workers end on their own once the loader lock is free,
    // with exit code 0: none was terminated.
    int ended = 0;
    for (HANDLE h : threads) {
        // The list may hold threads that are not the library's. Those just time out and are not
        // counted.
        if (WaitForSingleObject(h, 2000) == WAIT_OBJECT_0) {
            // Preset to a value other than 0, so a failed GetExitCodeThread does not pass as a
            // clean exit.
            DWORD code = 99;
            GetExitCodeThread(h, &code);
            EXPECT_EQ(code, 0u);
            ++ended;
        }
        CloseHandle(h);
    }
    // Without this, the exit code check above could pass without having looked at a single thread.
    EXPECT_GE(ended, 1);
    // The process goes on working: the library loads and starts again.
    Load();
    EXPECT_EQ(begin(), 1);
    EXPECT_EQ(end(), 1);
}

TEST_F(Library, LoadAndUnloadAtOnceManyTimes) {
    // The log thread is created under the loader lock and may not have run yet.
    FreeLibrary(dll);
    dll = nullptr;
    // Wine's own winmm keeps a dozen registry keys from every load of it;
    // held here, the count shows this library's handles alone.
    HMODULE winmm = LoadLibraryW(L"winmm.dll");
    ASSERT_TRUE(winmm);
    DWORD start = GetTickCount();
    DWORD handles = 0;
    for (int i = 0; i < 50; ++i) {
        // Taken after rounds 0 to 4, which leaves 45 loads to be measured against it.
        if (i == 5) handles = OpenHandleCount();  // after the objects made once
        HMODULE h = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_TRUE(h);
        ASSERT_TRUE(FreeLibrary(h));
    }
    EXPECT_LT(GetTickCount() - start, 50000u);
    // A handle kept per load would be 45 more.
    constexpr DWORD kHandleSlack = 8;
    EXPECT_TRUE(WaitFor([&] { return OpenHandleCount() <= handles + kHandleSlack; }))
        << handles << " -> " << OpenHandleCount();
    printf("handles %lu -> %lu after 45 loads\n", static_cast<unsigned long>(handles),
           static_cast<unsigned long>(OpenHandleCount()));
    FreeLibrary(winmm);
}

namespace {
// Atomic because the callback may run on a different thread from the one that checks it.
std::atomic<int> g_changes{0};
std::atomic<DWORD> g_changeThread{0};
int32_t __stdcall NoteDeviceChange() {
    ++g_changes;
    g_changeThread = GetCurrentThreadId();
    return 0;
}
// The LPARAM carries the vector to fill; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}
std::vector<HWND> WindowsOf(DWORD thread) {
    std::vector<HWND> windows;
    EnumThreadWindows(thread, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}
// Posting only queues the message. Nothing happens until the thread that owns the window
// dispatches it.
void PostDeviceChange(const std::vector<HWND>& windows) {
    for (HWND w : windows) PostMessageW(w, WM_DEVICECHANGE, 7 /* DBT_DEVNODES_CHANGED */, 0);
}
// Empties the calling thread's queue without blocking, and so serves only windows created on this
// thread.
void PumpHere() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}
}  // namespace

TEST_F(Library, EndOnAnotherThreadThanBeginLeavesTheEngineStartable) {
    Proc<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus")(&CollectStatus);
    Proc<void (*)(OrvOnDeviceChange)>(dll, "SetCBOnDeviceChange")(&NoteDeviceChange);
    g_statuses.clear();
    g_changes = 0;
    HelperThread starter;
    ORV_BOOL begun = 0;
    starter.Run([&] { begun = begin(); });
    ASSERT_EQ(begun, 1);
    // Collected before end, while the engine's window surely exists; the checks below need these
    // handles.
    std::vector<HWND> old = WindowsOf(starter.Id());
    // An empty list would let the later checks on the old window pass without testing anything.
    ASSERT_FALSE(old.empty());
    // Windows lets only the owning thread destroy a window, so after an end from here the old one
    // may remain until the starter dispatches its messages.
    EXPECT_EQ(end(), 1);

    // Started again before the starter has pumped, so the new input has to cope with a leftover
    // window.
    ASSERT_EQ(begin(), 1);
    EXPECT_TRUE(g_statuses.empty());
    // The stopped input's window tells nobody anything and is gone once its
    // thread has dispatched its messages.
    PostDeviceChange(old);
    starter.Pump();
    EXPECT_EQ(g_changes.load(), 0);
    EXPECT_TRUE(WindowsOf(starter.Id()).empty());
    // The new input's notices come to the thread that began it.
    PostDeviceChange(WindowsOf(GetCurrentThreadId()));
    // Pumps inside the poll, because the new window belongs to this thread and its notices arrive
    // only when this thread dispatches.
    ASSERT_TRUE(WaitFor([&] {
        PumpHere();
        return g_changes > 0;
    }));
    EXPECT_EQ(g_changeThread.load(), GetCurrentThreadId());

    // And back: ended here, begun there.
    ORV_BOOL ended = 0;
    starter.Run([&] { ended = end(); });
    EXPECT_EQ(ended, 1);
    starter.Run([&] { begun = begin(); });
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(end(), 1);
    EXPECT_TRUE(g_statuses.empty());
    Proc<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus")(nullptr);
    Proc<void (*)(OrvOnDeviceChange)>(dll, "SetCBOnDeviceChange")(nullptr);
}

TEST_F(Library, UnloadOnAnotherThreadThanBegin) {
    // A fault ends the run with its code instead of waiting in a debugger.
    SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    HelperThread starter;
    ORV_BOOL begun = 0;
    starter.Run([&] { begun = begin(); });
    ASSERT_EQ(begun, 1);
    std::vector<HWND> windows = WindowsOf(starter.Id());
    ASSERT_FALSE(windows.empty());
    // Unloads without end, from a thread that does not own the engine's window.
    ASSERT_TRUE(FreeLibrary(dll));
    dll = nullptr;
    // The starting thread goes on dispatching after the module is gone: its
    // window must not call into it.
    PostDeviceChange(windows);
    // Dispatching to a window procedure inside the unmapped module would fault here.
    starter.Pump();
    for (HWND w : windows) EXPECT_FALSE(IsWindow(w));

    dll = LoadLibraryW(L"OrvaneRun.dll");
    ASSERT_TRUE(dll);
    // The addresses from the first load are stale, so both pointers are fetched again before use.
    begin = Proc<ORV_BOOL (*)()>(dll, "API_BeginOrv");
    end = Proc<ORV_BOOL (*)()>(dll, "API_EndOrv");
    // The reloaded library has to start on the same thread that held the old window, and then,
    // after an end from here, on this one.
    starter.Run([&] { begun = begin(); });
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(begin(), 1);
    EXPECT_EQ(end(), 1);
}
