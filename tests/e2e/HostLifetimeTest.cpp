// A host that unloads OrvaneRun.dll without API_EndOrv while a virtual
// controller is being polled and reported: the process must still end. Run
// as a child process (this executable with the disabled child test), so a
// hang is a time-out here, not a stuck test run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HostEvents.h"
#include "VJoyDriver.h"
#include "support/ChildProcess.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/WaitFor.h"

TEST(HostLifetimeChild, DISABLED_BeginsPollsAndUnloadsWithoutEnd) {
    // A fault ends the process with its code instead of waiting in a debugger.
    SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    VJoyDriver driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.SetDeviceCount(2));
    // Reports flow in preview: the host's main window in front.
    HostWindow window{{0, 0, 320, 240}};
    {
        OrvaneHost host;
        ASSERT_TRUE(host.Complete());
        RegisterRecorders(host);
        host.API_SetMainHWND(window.Window());
        ASSERT_TRUE(window.Front());
        ASSERT_TRUE(host.API_BeginOrv());
        ASSERT_TRUE(host.API_ReportOrv(1));
        ASSERT_TRUE(driver.SetButton(1, 5, true));
        ASSERT_TRUE(driver.SetAxis(0, 0, -1000));
        ASSERT_TRUE(WaitFor([] { return Events().AnyButton([](const ButtonEvent& e) { return e.mask == 16u; }); }));
        // Leaves scope: FreeLibrary with the engine started.
    }
    // Tells the parent the steps ran to here.
    wchar_t name[128] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(L"ORVANE_E2E_UNLOADED", name, 128));
    HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    ASSERT_TRUE(done);
    SetEvent(done);
    CloseHandle(done);
}

TEST(HostLifetime, UnloadingWithoutEndDoesNotHang) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name = L"OrvaneE2EUnloaded" + std::to_wstring(GetCurrentProcessId());
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_TRUE(done);
    ASSERT_TRUE(SetEnvironmentVariableW(L"ORVANE_E2E_UNLOADED", name.c_str()));
    ChildProcess child;
    ASSERT_TRUE(child.Start(L"\"" + std::wstring(self) +
                            L"\" --gtest_also_run_disabled_tests --gtest_filter=HostLifetimeChild.*"));
    DWORD code = 99;
    ASSERT_TRUE(child.Wait(60000, &code)) << "the host hung";
    EXPECT_NE(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << "the host faulted after the unload";
    EXPECT_EQ(code, 0u) << "the child's steps failed";
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0) << "the child did not unload the library";
    CloseHandle(done);
    SetEnvironmentVariableW(L"ORVANE_E2E_UNLOADED", nullptr);
}
