// The shipped OrvaneRun.dll reading the virtual controllers: loaded by a
// host from a folder that holds the test-double dinput8.dll, it enumerates
// them and, in preview (the host's main window in front), reports their
// input to the host's callbacks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "HostEvents.h"
#include "VJoyDriver.h"
#include "VJoySection.h"
#include "support/ChildProcess.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/WaitFor.h"

namespace {
// The product GUID text the engine reports: VID and PID in Data1, "PIDVID".
// Preview follows the foreground: the host's main window must be in front.
void HostInFront(OrvaneHost& host, HostWindow& window) {
    // The engine has to know which window is the host's before that window in front can mean
    // preview. The function returns void because gtest's fatal assertions require it.
    host.API_SetMainHWND(window.Window());
    ASSERT_TRUE(window.Front());
}

// The PID fills the upper half of Data1 and the VID the lower half: VID 0x045E with PID 0x028E
// gives {028E045E-0000-0000-0000-504944564944}. The test compares text, so the upper-case digits
// and leading zeros count.
std::wstring ProductGuidText(uint16_t vid, uint16_t pid) {
    wchar_t text[64];
    swprintf(text, 64, L"{%04X%04X-0000-0000-0000-504944564944}", pid, vid);
    return text;
}

// Each test gets its own driver connection, window and host, but the recorded events live in a
// store shared by the whole process. Tests therefore clear that store, here and again before each
// step whose events they want to tell apart.
class HostInput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        Events().Clear();
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        RegisterRecorders(*host);
    }
    // gtest runs this even when an assertion in SetUp failed, so the host may not exist yet or may
    // lack the entry point; both are checked before the engine is stopped and the host released.
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
    }
    // Begin with `count` virtual controllers, reports on.
    void BeginWith(int count) {
        // The controllers must be there before Begin, because the engine keeps the list it made
        // until API_UpdateJoystick is called. The count is checked at once, so a failed
        // enumeration shows here and not as a timeout in a later wait.
        ASSERT_TRUE(driver.SetDeviceCount(count));
        HostInFront(*host, window);
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_EQ(host->API_GetJoystickCount(), count);
        ASSERT_TRUE(host->API_ReportOrv(1));
    }

    VJoyDriver driver;
    HostWindow window{{0, 0, 320, 240}};
    std::unique_ptr<OrvaneHost> host;
};
}  // namespace

TEST_F(HostInput, EnumeratesEveryVirtualControllerWithItsNameAndProductGuid) {
    ASSERT_TRUE(driver.SetInfo(0, L"Pad Alpha", 0x045E, 0x028E, kVJoyGamepad));
    ASSERT_TRUE(driver.SetInfo(1, L"Stick Beta", 0x044F, 0xB10A, kVJoyJoystick));
    ASSERT_TRUE(driver.SetInfo(2, L"Pad Gamma", 0x1234, 0x5678, kVJoyGamepad));
    const wchar_t* const names[] = {L"Pad Alpha", L"Stick Beta", L"Pad Gamma"};
    const uint16_t ids[][2] = {{0x045E, 0x028E}, {0x044F, 0xB10A}, {0x1234, 0x5678}};
    // Every count gets its own Begin and End, so the engine enumerates afresh. With 0 controllers
    // the inner loop still runs once, and index 0 must already be refused. No window is needed,
    // since nothing here depends on input reports.
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(driver.SetDeviceCount(count));
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_EQ(host->API_GetJoystickCount(), count);
        // Runs one index past the last controller on purpose: the call for i == count must return
        // 0 and set both flags to 0.
        for (int i = 0; i <= count; ++i) {
            SCOPED_TRACE(i);
            // 7 is neither of the expected values, so a flag the call leaves unwritten fails the
            // comparison whether 0 or 1 is expected.
            ORV_BOOL attached = 7, isXInput = 7;
            wchar_t name[MAX_PATH + 8] = {}, guid[64] = {};
            ORV_BOOL ok = host->API_GetJoystickInf(i, &attached, &isXInput, name, guid);
            if (i == count) {
                EXPECT_EQ(ok, 0);
                EXPECT_EQ(attached, 0);
                EXPECT_EQ(isXInput, 0);
                continue;
            }
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(attached, 1);
            EXPECT_EQ(isXInput, 0) << "no XInput pad on these machines";
            EXPECT_EQ(std::wstring(name), names[i]);
            EXPECT_EQ(std::wstring(guid), ProductGuidText(ids[i][0], ids[i][1]));
        }
        ASSERT_TRUE(host->API_EndOrv());
    }
}

TEST_F(HostInput, UpdateJoystickFindsControllersAddedAndRemovedAfterBegin) {
    BeginWith(1);
    // A change on the driver's side alone must not show in the count. The sequence 1, 3, 0 covers
    // growth and the removal of every controller within one session, with no new Begin.
    ASSERT_TRUE(driver.SetDeviceCount(3));
    EXPECT_EQ(host->API_GetJoystickCount(), 1) << "the list holds until the host asks for a new one";
    host->API_UpdateJoystick();
    EXPECT_EQ(host->API_GetJoystickCount(), 3);
    ASSERT_TRUE(driver.SetDeviceCount(0));
    host->API_UpdateJoystick();
    EXPECT_EQ(host->API_GetJoystickCount(), 0);
}

TEST_F(HostInput, AButtonPressAndReleaseReachOnButton) {
    BeginWith(1);
    // The lowest, a middle and the highest button: bits 0, 16 and 31 of the mask. The shift starts
    // from an unsigned 1 because button 32 needs the top bit.
    for (int button : {1, 17, 32}) {
        SCOPED_TRACE(button);
        const uint32_t bit = 1u << (button - 1);
        // Without this, an event left from the previous button could satisfy a wait or trip the
        // final check of this round.
        Events().Clear();
        ASSERT_TRUE(driver.SetButton(0, button, true));
        // Unassigned joystick: ID -1. Held at full press after the ramp.
        EXPECT_TRUE(WaitFor([&] {
            return Events().AnyButton([&](const ButtonEvent& e) {
                return e.joyId == -1 && e.mask == bit && e.presses[button - 1] == 1000;
            });
        }));
        ASSERT_TRUE(driver.SetButton(0, button, false));
        EXPECT_TRUE(WaitFor([&] {
            return Events().AnyButton([&](const ButtonEvent& e) { return e.mask == 0 && e.presses[button - 1] == 0; });
        }));
        // Looks at everything recorded since the Clear, so a stray bit during the press or the
        // release is caught, not only one in the latest event.
        EXPECT_FALSE(Events().AnyButton([&](const ButtonEvent& e) { return (e.mask & ~bit) != 0; }))
            << "no other button was pressed";
    }
}

TEST_F(HostInput, EachControllerReportsUnderTheIdItsAssignmentGave) {
    BeginWith(3);
    // For controllers 0 and 1 the ID differs from the index, so an engine that reported the index
    // instead would fail. Button 4 on controller 1, for example, must arrive as joyId 7 with mask
    // 8.
    const int32_t ids[3] = {5, 7, 2};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host->API_SetAssignJoyLimit(i, ids[i], 1, 99, 100, 0, 0));
    struct Row {
        int device, button;
    };
    // Controllers are taken out of order and controller 1 comes twice, with different buttons, to
    // show that its ID holds after others have reported.
    const Row rows[] = {{1, 4}, {0, 2}, {2, 9}, {1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "controller " << r.device << " button " << r.button);
        Events().Clear();
        const uint32_t bit = 1u << (r.button - 1);
        ASSERT_TRUE(driver.SetButton(r.device, r.button, true));
        EXPECT_TRUE(WaitFor([&] {
            return Events().AnyButton([&](const ButtonEvent& e) { return e.joyId == ids[r.device] && e.mask == bit; });
        }));
        ASSERT_TRUE(driver.SetButton(r.device, r.button, false));
        EXPECT_TRUE(WaitFor([&] {
            return Events().AnyButton([&](const ButtonEvent& e) { return e.joyId == ids[r.device] && e.mask == 0; });
        }));
        // Events from the other controllers are allowed as long as their mask is 0; only a held
        // button under another ID is an error.
        EXPECT_FALSE(Events().AnyButton([&](const ButtonEvent& e) { return e.joyId != ids[r.device] && e.mask; }))
            << "only the pressed controller reports a held button";
    }
}

TEST_F(HostInput, SwitchingTheMappingOffReportsRestAndOnReportsTheHeldButtonsAgain) {
    BeginWith(1);
    ASSERT_GE(host->API_AddProfile(L"e2e", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    ASSERT_GE(host->API_AddPage(L"e2e", L"main", 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(host->API_SetProfile(L"e2e"));
    ASSERT_TRUE(driver.SetButton(0, 3, true));
    // Button 3 is bit 2, hence mask 4. Waiting for it proves the press was reported before the
    // mapping goes off; otherwise the rest report below would prove nothing.
    ASSERT_TRUE(WaitFor([] { return Events().AnyButton([](const ButtonEvent& e) { return e.mask == 4u; }); }));
    // Drops any rest event from before the press, so the mask of 0 awaited next has to come from
    // after this point.
    Events().Clear();
    ASSERT_TRUE(host->API_ControlOrv(0));
    // The button is still held, yet the host is told of rest once.
    EXPECT_TRUE(WaitFor([] { return Events().AnyButton([](const ButtonEvent& e) { return e.mask == 0u; }); }));
    // Pressed while off; held buttons are reported again every 250 ms once reports flow.
    ASSERT_TRUE(driver.SetButton(0, 7, true));
    ASSERT_TRUE(host->API_ControlOrv(1));
    // Buttons 3 and 7 together give 4 + 64 = 68. No Clear is needed before this wait, because
    // button 7 went down only after the mapping was switched off and no earlier event can hold
    // that mask.
    EXPECT_TRUE(WaitFor([] { return Events().AnyButton([](const ButtonEvent& e) { return e.mask == (4u | 64u); }); }));
}

TEST_F(HostInput, StickMovesReachOnXYZRotAndOnPairScaledByTheAssignment) {
    BeginWith(1);
    // Joystick ID 0, device dead zone 1 %, saturation 99 %, scale 100 %; a
    // profile with multiplier 100 % and no second-stage dead zone.
    ASSERT_TRUE(host->API_SetAssignJoyLimit(0, 0, 1, 99, 100, 0, 0));
    ASSERT_GE(host->API_AddProfile(L"e2e", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    ASSERT_GE(host->API_AddPage(L"e2e", L"main", 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(host->API_SetProfile(L"e2e"));
    struct Row {
        int32_t x, y, rx;
        int32_t X, Y, Rx;         // OnXYZRot
        int32_t angle0, length0;  // OnPair, left stick
        int32_t x1, angle1;       // OnPair, right stick
    };
    // Half deflection is 128 of 255 on the device, 502 after its 1 % dead zone.
    const Row rows[] = {
        {1000, 0, 0, 1000, 0, 0, 0, 1000, 0, 0},
        {0, 1000, 0, 0, 1000, 0, 900, 1000, 0, 0},
        {-1000, 0, 0, -1000, 0, 0, 1800, 1000, 0, 0},
        {500, 0, 0, 502, 0, 0, 0, 502, 0, 0},
        {0, -500, 0, 0, -502, 0, -900, 502, 0, 0},
        {0, 0, -1000, 0, 0, -1000, 0, 0, -1000, 1800},
    };
    // Angles are in tenths of a degree: y at 1000 gives 900, x at -1000 gives 1800. The 502 agrees
    // with a linear rescale between dead zone and saturation: 128 / 255 is 50.2 %, and (50.2 - 1)
    // / (99 - 1) is again 50.2 %.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "x " << r.x << " y " << r.y << " rx " << r.rx);
        Events().Clear();
        // All three axes are written for every row, so nothing carries over from the row before.
        // The writes are separate and the engine may report a state in between; the waits accept
        // any one matching entry, so such reports do no harm.
        ASSERT_TRUE(driver.SetAxis(0, 0, r.x));
        ASSERT_TRUE(driver.SetAxis(0, 1, r.y));
        ASSERT_TRUE(driver.SetAxis(0, 3, r.rx));
        EXPECT_TRUE(WaitFor([&] {
            return HostEvents::Any(Events().mutex, Events().xyz, [&](const std::vector<int32_t>& v) {
                return v[0] == 0 && v[1] == r.X && v[2] == r.Y && v[3] == 0 && v[4] == r.Rx;
            });
        }));
        EXPECT_TRUE(WaitFor([&] {
            // The right stick's x comes from the rx axis. Its angle at index 8 is compared only
            // when that stick is deflected, while the left stick's angle at index 5 is compared in
            // every row and must be 0 at rest. Speeds are not checked.
            return HostEvents::Any(Events().mutex, Events().pairs, [&](const std::vector<int32_t>& v) {
                return v[0] == 0 && v[1] == r.X && v[2] == r.Y && v[3] == r.x1 && v[5] == r.angle0 &&
                       v[7] == r.length0 && (r.x1 == 0 || v[8] == r.angle1);
            });
        }));
    }
}

TEST_F(HostInput, HatDirectionsReachOnPov) {
    BeginWith(1);
    struct Row {
        uint32_t pov;
        int32_t dirs;  // 1 up, 2 down, 4 left, 8 right
    };
    // Hat positions are hundredths of a degree clockwise from up, so 13500 is down and right, 2 +
    // 8 = 10. 2250 lies halfway between up and up-right and must give no direction, even though
    // the hat is not centred.
    const Row rows[] = {{0, 1}, {9000, 8}, {13500, 2 | 8}, {27000, 4}, {31500, 1 | 4}, {2250, 0}, {18000, 2},
                        {kVJoyPovCentred, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pov);
        Events().Clear();
        ASSERT_TRUE(driver.SetPov(0, 1, r.pov));
        EXPECT_TRUE(WaitFor([&] {
            return HostEvents::Any(Events().mutex, Events().povs, [&](const std::vector<int32_t>& v) {
                // The driver moves hat 1, so its direction is at index 2 and its press value at
                // index 6; the other three hats must stay at 0. The press only has to be above 0,
                // which lets the wait succeed before the value has reached its maximum.
                return v[2] == r.dirs && v[1] == 0 && v[3] == 0 && v[4] == 0 && (r.dirs == 0 ? v[6] == 0 : v[6] > 0);
            });
        }));
    }
}

TEST_F(HostInput, SlidersReachOnSliderTriggerUnscaled) {
    BeginWith(1);
    struct Row {
        int32_t slider0, slider1;
        int32_t expected0, expected1;
    };
    // No assignment: the sliders carry the device stage only (1 % dead zone, 99 % saturation).
    const Row rows[] = {{1000, 0, 1000, 0}, {1000, -500, 1000, -502}, {-1000, 500, -1000, 502}, {0, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.slider0 << " " << r.slider1);
        Events().Clear();
        ASSERT_TRUE(driver.SetAxis(0, 6, r.slider0));
        ASSERT_TRUE(driver.SetAxis(0, 7, r.slider1));
        EXPECT_TRUE(WaitFor([&] {
            // The ID is -1 because no assignment was made. Only the two slider values are
            // compared, not the averages that follow them at indexes 3 and 4.
            return HostEvents::Any(Events().mutex, Events().sliders, [&](const std::vector<int32_t>& v) {
                return v[0] == -1 && v[1] == r.expected0 && v[2] == r.expected1;
            });
        }));
    }
}

// The player as its own process: what a demo or a person at the console
// does.
TEST(HostInputPlayer, AScriptPlayedByVJoyPlayReachesTheHost) {
    // The child process supplies the controller here, so this test stands outside the fixture and
    // opens no driver of its own.
    std::wstring script = TempRecordPath(L"vjoy_script");
    {
        FILE* f = _wfopen(script.c_str(), L"w");
        ASSERT_TRUE(f);
        // Each step has its own wait further down: mask 2 for button 2, then the left stick fully
        // right, then mask 0 after the release.
        fputs("# press, hold, move, release\nt=0 button 2 down\nt=300 x=1000\nt=600 button 2 up x=0\n", f);
        fclose(f);
    }
    // The process ID keeps runs side by side from sharing an event. The event is manual-reset and
    // exists before the player starts, so the player can open it by name and still finds it set if
    // it begins to wait late.
    std::wstring goName = L"OrvaneE2EGo" + std::to_wstring(GetCurrentProcessId());
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, goName.c_str());
    ASSERT_TRUE(go);
    ChildProcess player;
    ASSERT_TRUE(player.Start(L"\"" + ExeFolder() + L"vjoy_play.exe\" --devices 1 --hold 3000 --go-event " +
                             goName + L" \"" + script + L"\""));
    // Ready once the section carries one controller.
    EXPECT_TRUE(WaitFor([] {
        // Opened anew on each poll, since the section may not exist until the player has made it.
        // View and handle are released on every pass, and data is looked at only after a
        // successful read.
        HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, kVJoySectionName);
        if (!m) return false;
        auto* view = static_cast<const volatile VJoySectionData*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
        VJoySectionData data;
        bool ready = view && ReadVJoySection(view, data) && data.deviceCount == 1;
        if (view) UnmapViewOfFile(const_cast<VJoySectionData*>(view));
        CloseHandle(m);
        return ready;
    }));
    Events().Clear();
    {
        // The inner scope ends the engine and destroys window and host before the test waits for
        // the player to exit.
        OrvaneHost host;
        ASSERT_TRUE(host.Complete());
        RegisterRecorders(host);
        HostWindow window{{0, 0, 320, 240}};
        HostInFront(host, window);
        ASSERT_TRUE(host.API_BeginOrv());
        ASSERT_EQ(host.API_GetJoystickCount(), 1);
        ASSERT_TRUE(host.API_ReportOrv(1));
        // Set only once reports are on, so that the script's first press cannot pass before the
        // host is listening.
        ASSERT_TRUE(SetEvent(go));
        EXPECT_TRUE(WaitFor([] { return Events().AnyButton([](const ButtonEvent& e) { return e.mask == 2u; }); }));
        EXPECT_TRUE(WaitFor([] {
            return HostEvents::Any(Events().mutex, Events().pairs,
                                   [](const std::vector<int32_t>& v) { return v[7] == 1000 && v[5] == 0; });
        }));
        EXPECT_TRUE(WaitFor([] { return Events().AnyButton([](const ButtonEvent& e) { return e.mask == 0u; }); }));
        host.API_EndOrv();
    }
    // A starting value other than 0 makes the exit code check fail if Wait leaves it unwritten.
    DWORD code = 99;
    EXPECT_TRUE(player.Wait(15000, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(go);
    DeleteFileW(script.c_str());
}
