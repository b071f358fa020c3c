// Where OrvMain sends what the components raise: input events to the report
// queue and the mapping engine, device changes and reports to the host.
#include <windows.h>
#include <dbt.h>

#include "frame/Callbacks.h"
#include "log/EngineLog.h"
#include "main/OrvMain.h"

// Every host callback raised here runs marked (HostCallScope): an export the
// host calls from inside refuses instead of taking a lock this thread holds.

void OrvMain::TellProfile(const ProfileNotice& notice) {
    if (!notice.due || preview) return;
    if (OrvOnProfilePage fn = Callbacks().profilePage.load(std::memory_order_relaxed)) {
        HostCallScope scope(kHostCallEngine);
        fn(notice.profile.c_str(), notice.startPage.c_str(), notice.third.c_str());
    }
}

void OrvMain::NotifyProfile(Profile* profile, std::wstring exePath) {
    if (!profile) return;
    TellProfile({true, profile->name, profile->startPage, std::move(exePath)});
}

void OrvMain::NotifyProcessProfile(Profile* profile, ProcessBinding* binding) {
    if (!profile || !binding) return;
    TellProfile({true, profile->name, profile->startPage, binding->displayName});
}

void OrvMain::NotifyPage(Profile* profile, Page* page) {
    if (!profile || !page) return;
    if (profile == currentProfile && page == currentPage) return;
    if (preview) {
        if (OrvOnProfilePage fn = Callbacks().profilePage.load(std::memory_order_relaxed)) {
            HostCallScope scope(kHostCallEngine);
            fn(profile->name.c_str(), page->name.c_str(), L"");
        }
    }
    currentPage = page;
    PublishActiveNames();
}

void OrvMain::ReportLaunch(const std::wstring& program) {
    if (!preview) return;
    std::wstring profileName, pageName;
    if (ActiveNames(profileName, pageName)) report.PostLaunch(profileName, pageName, program);
}

void OrvMain::Report(int32_t value) {
    if (OrvOnReport fn = Callbacks().report.load(std::memory_order_relaxed)) {
        HostCallScope scope(kHostCallEngine);
        fn(value);
    }
}

void OrvMain::OnDeviceChange(WPARAM wParam, LPARAM) {
    if (wParam != DBT_DEVNODES_CHANGED) return;
    EngineLog(L"devices changed: the host is told; API_UpdateJoystick enumerates again");
    if (OrvOnDeviceChange fn = Callbacks().deviceChange.load(std::memory_order_relaxed)) {
        // Inside the joystick window's own message: exports that would
        // destroy that window, or take a lock, refuse.
        HostCallScope scope(kHostCallEngine);
        fn();
    }
}

// Each event: first to the report queue when previewing (the reserved first
// argument selects the queue's slot), then to the engine when it runs; both
// flags read without a lock.

void OrvMain::OnXYZRot(int32_t reserved, int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry,
                       int32_t rz, int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx, int32_t avgRy,
                       int32_t avgRz) {
    if (preview) {
        const int32_t values[] = {joyId, x, y, z, rx, ry, rz, avgX, avgY, avgZ, avgRx, avgRy, avgRz};
        report.PostXYZRot(reserved, values);
    }
    if (engineRunning && engineSink) engineSink->EngineXYZRot(joyId, x, y, z, rx, ry, rz);
}

void OrvMain::OnPair(int32_t reserved, int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t angle0, int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1,
                     int32_t length1) {
    if (preview) {
        const int32_t values[] = {joyId, x0, y0, x1, y1, angle0, speed0, length0, angle1, speed1, length1};
        report.PostPair(reserved, values);
    }
    if (engineRunning && engineSink) engineSink->EnginePair(joyId, x0, y0, x1, y1, angle0, length0, angle1, length1);
}

void OrvMain::OnSliderTrigger(int32_t reserved, int32_t joyId, int32_t slider0, int32_t slider1, int32_t average0,
                              int32_t average1) {
    if (preview) {
        const int32_t values[] = {joyId, slider0, slider1, average0, average1};
        report.PostSliderTrigger(reserved, values);
    }
    if (engineRunning && engineSink) engineSink->EngineSliderTrigger(joyId, slider0, slider1);
}

void OrvMain::OnPov(int32_t reserved, int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3,
                    int32_t press0, int32_t press1, int32_t press2, int32_t press3) {
    if (preview) {
        const int32_t values[] = {joyId, dir0, dir1, dir2, dir3, press0, press1, press2, press3};
        report.PostPov(reserved, values);
    }
    if (engineRunning && engineSink) engineSink->EnginePov(joyId, dir0, dir1, dir2, dir3, press0, press1, press2, press3);
}

void OrvMain::OnButton(int32_t reserved, int32_t joyId, uint32_t heldMask, const uint8_t* states,
                       const int32_t* presses) {
    if (preview) report.PostButton(reserved, joyId, heldMask, states, presses);
    if (engineRunning && engineSink) engineSink->EngineButton(joyId, heldMask, states, presses);
}
