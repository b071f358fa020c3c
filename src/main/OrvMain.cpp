#include "main/OrvMain.h"

#include <mmsystem.h>

#include <algorithm>
#include <utility>

#include "config/ProfileSwitchLog.h"
#include "frame/Callbacks.h"
#include "log/EngineLog.h"
#include "main/AssignOps.h"
#include "main/ExportCall.h"
#include "main/ProcessOps.h"
#include "main/ProfileOps.h"
#include "watch/ProcessPath.h"

namespace {
// The launcher works only when woken; its period handler does nothing.
constexpr uint32_t kBooterPeriodMs = 100;
}  // namespace

OrvMain::OrvMain(const JoySystem& joySystem) : joyInput(this, joySystem), runtime(this) {
    hostLikePrograms.push_back(L"devenv.exe");
    engineSink = &runtime;
    ResetState();
}

OrvMain::~OrvMain() { End(); }

void OrvMain::ResetState() {
    started = false;
    watchProcess = true;
    engineRunning = true;
    profileSound = false;
    paused = false;
    preview = true;
    hostInFront = false;
    frontPath.clear();
    currentProfile = nullptr;
    currentPage = nullptr;
    defaultProfileName.clear();
    hostPath = ToDevicePath(GetHostPath());
    mainWindow = nullptr;
    PublishActiveNames();
}

bool OrvMain::Begin() {
    // Statuses are reported with the report lock released: the host may
    // answer one with an export that takes it.
    // A previous Begin was not followed by End.
    if (report.IsStarted()) {
        ReportStatus(L"cannot start report thread.");
        Refuse(ORV_REASON_STARTED);
        return false;
    }
    EngineLogNewRun();
    StepLine line(L"begin");
    if (!line.Step(L"report", report.StartThread())) {
        report.Clear();
        ReportStatus(L"cannot start report thread.");
        return false;
    }
    report.MarkStarted();
    if (!line.Step(L"booter", booter.IsRunning() || booter.Start(kBooterPeriodMs))) {
        ReportStatus(L"cannot start program booter");
        return false;
    }
    // The 1 ms idle polling, 5 ms output tick and 15 ms poll grid need the
    // 1 ms timer resolution while the engine runs.
    if (!timerPeriodSet && timeBeginPeriod(1) == TIMERR_NOERROR) timerPeriodSet = true;
    if (!line.Step(L"runtime", runtime.IsRunning() || runtime.Start())) {
        ReportStatus(L"cannot start runtime.");
        return false;
    }
    if (!line.Step(L"output", keyMse.Start())) {
        ReportStatus(L"cannot start key/mouse thread.");
        return false;
    }
    if (!line.Step(L"watcher", watch.IsRunning() || watch.Start(WatchForeground::kPeriodMs))) {
        ReportStatus(L"cannot start watch thread.");
        return false;
    }
    if (!line.Step(L"joystick", StartJoystick())) return false;
    line.Note(L"controllers=%d", joyInput.GetDeviceCount());
    line.Succeeded();
    started = true;
    // The watcher's first looks came before `started` and were dropped:
    // report the window in front and its rectangle now, or preview would
    // hold and centring would use an empty rectangle until they change.
    watch.Forget();
    watch.Wake();
    {
        LockGuard wakeGuard(pumpWakeLock);
        pumpMayWake = true;
    }
    return true;
}

bool OrvMain::End() {
    // A foreground watcher waiting for `lock` gives up now rather than be
    // terminated inside the wait when it is stopped below.
    InterlockedIncrement(&endings);
    lock.Lock();
    lock.Unlock();
    // Only an engine that ran has an end worth a line.
    const bool ran = started;
    StepLine line(ran ? L"end" : nullptr);
    line.Step(L"data", ClearAllData());
    LockGuard guard(lock);
    config.ClearJoyAssignments();
    if (keyMse.IsStarted()) keyMse.Stop();
    line.Step(L"output", true);
    {
        LockGuard wakeGuard(pumpWakeLock);
        pumpMayWake = false;
    }
    // A watcher that does not end within 1 s is terminated, which the step
    // tells: what its thread held (under Wine its message queue's handle)
    // stays behind.
    line.Step(L"watcher", !watch.IsRunning() || watch.Stop(1000));
    // The shared section is closed first, then the engine thread stopped.
    if (runtime.IsRunning()) runtime.Stop();
    line.Step(L"runtime", true);
    if (joyInput.IsRunning()) joyInput.Stop();
    line.Step(L"joystick", true);
    if (booter.IsRunning()) booter.Stop();
    line.Step(L"booter", true);
    const bool reportStarted = report.ClearIfStarted();
    // Released first: the delivery pass takes the report lock.
    if (reportStarted) report.StopThread();
    line.Step(L"report", true);
    line.Note(L"dropped=%u", EngineLogDropped());
    line.Succeeded();
    ReleaseSounds();
    if (timerPeriodSet) {
        timeEndPeriod(1);
        timerPeriodSet = false;
    }
    ResetState();
    InterlockedDecrement(&endings);
    return true;
}

bool OrvMain::PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap, int32_t duty,
                       uint32_t delayMs, uint32_t periodMs) {
    return keyMse.PlayKeys(owner, keys, repeat, toggle, tap, duty, delayMs, periodMs);
}

bool OrvMain::PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5], int32_t absX,
                        int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat, bool toggle, bool tap,
                        int32_t duty, bool confine, bool centre, uint32_t delayMs, uint32_t periodMs) {
    return keyMse.PlayMouse(owner, speedX, speedY, buttons, absX, absY, hWheel, vWheel, repeat, toggle, tap, duty,
                            confine, centre, delayMs, periodMs);
}

bool OrvMain::StopAction(const void* owner, bool delayed) { return keyMse.StopAction(owner, delayed); }
bool OrvMain::HasAction(const void* owner) { return keyMse.HasAction(owner); }

void OrvMain::ReportOutput(const uint8_t* keyList, int32_t keyCount, int32_t speedX, int32_t speedY,
                           int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY,
                           const uint8_t* buttonList, int32_t buttonCount) {
    if (!preview) return;
    std::wstring profileName, pageName;
    if (!ActiveNames(profileName, pageName)) return;
    const int32_t motion[6] = {speedX, speedY, hWheel, vWheel, absX, absY};
    report.PostAction(profileName, pageName, keyList, keyCount, motion, buttonList, buttonCount);
}

namespace {
bool PageOf(const Profile* profile, const Page* page) {
    if (!profile || !page) return false;
    for (const auto& p : profile->pages)
        if (p.get() == page) return true;
    return false;
}
}  // namespace

void OrvMain::PublishActiveNames() {
    LockGuard guard(namesLock);
    namesSet = currentProfile && currentPage;
    activeProfileName = namesSet ? currentProfile->name : std::wstring();
    activePageName = namesSet ? currentPage->name : std::wstring();
    profileNameSet = currentProfile != nullptr;
    currentProfileName = profileNameSet ? currentProfile->name : std::wstring();
    // Compared by address only: a page no longer in the list may be freed.
    for (int g = 0; g < 5; ++g) {
        if (!PageOf(currentProfile, groupPages[g])) groupPages[g] = nullptr;
        groupPageNames[g] = groupPages[g] ? groupPages[g]->name : std::wstring();
    }
}

void OrvMain::NotifyGroupPages(Profile* profile, Page* const (&pages)[5]) {
    LockGuard guard(namesLock);
    // The engine arms only the current profile; anything else is no answer.
    for (int g = 0; g < 5; ++g) {
        groupPages[g] = profile == currentProfile && PageOf(profile, pages[g]) ? pages[g] : nullptr;
        groupPageNames[g] = groupPages[g] ? groupPages[g]->name : std::wstring();
    }
}

bool OrvMain::CurrentProfileName(std::wstring& name) {
    LockGuard guard(namesLock);
    if (!profileNameSet) return false;
    name = currentProfileName;
    return true;
}

bool OrvMain::CurrentPageName(int32_t joyId, std::wstring& name) {
    if (joyId < -1 || joyId > 3) return false;
    LockGuard guard(namesLock);
    // A pad without a page of its own shares group 0.
    const int group = joyId >= 0 && groupPages[joyId + 1] ? joyId + 1 : 0;
    if (!groupPages[group]) return false;
    name = groupPageNames[group];
    return true;
}

bool OrvMain::ActiveNames(std::wstring& profileName, std::wstring& pageName) {
    LockGuard guard(namesLock);
    if (!namesSet) return false;
    profileName = activeProfileName;
    pageName = activePageName;
    return true;
}

bool OrvMain::ClearAllData() {
    {
        LockGuard guard(lock);
        DisarmEngine();
        if (currentProfile) LogProfileSwitch(nullptr, L"cleared");
        currentProfile = nullptr;
        PublishActiveNames();
    }
    configops::ResetAssignments(*this);
    configops::ClearProfile(*this);
    configops::ClearProcesses(*this);
    return true;
}

void OrvMain::SetReportsEnabled(bool on) {
    // A change to off: every active slot's rest values once.
    if (report.SetEnabled(on) && !on) report.Neutralize();
}

bool OrvMain::Control(bool on) {
    LockGuard guard(lock);
    DisarmEngine();
    engineRunning = on;
    SetReportsEnabled(on);
    // Games get their real pads back while the mapping is off.
    if (runtime.padMap.IsOpen()) runtime.SetPadsDisabled(!on);
    return ArmedOrRefused(ActivateProfile());
}

bool OrvMain::Report(bool on) {
    LockGuard guard(lock);
    SetReportsEnabled(on);
    return true;
}

bool OrvMain::Pause() {
    LockGuard guard(lock);
    DisarmEngine();
    paused = true;
    SetReportsEnabled(false);
    return true;
}

bool OrvMain::Resume() {
    LockGuard guard(lock);
    paused = false;
    report.SetEnabled(true);
    return ArmedOrRefused(ActivateProfile());
}

bool OrvMain::Reset() {
    LockGuard guard(lock);
    DisarmEngine();
    // Every live value drops to rest once before reports resume.
    SetReportsEnabled(false);
    SetReportsEnabled(true);
    return ArmedOrRefused(ActivateProfile());
}

bool OrvMain::SetProfileSound(bool on) {
    LockGuard guard(lock);
    profileSound = on;
    return true;
}

bool OrvMain::SetPollPeriod(int32_t ms) {
    // Negative periods wrap far above the range and are refused with it.
    if (!joyInput.SetPollPeriod(static_cast<uint32_t>(ms))) return false;
    keyMse.SetPollPeriod(static_cast<uint32_t>(ms));
    return true;
}

bool OrvMain::StartJoystick() {
    if (StartJoystickQuietly()) return true;
    ReportStatus(L"cannot start joystick routine.");
    return false;
}

bool OrvMain::StartJoystickQuietly() {
    // The controllers of the last enumeration, to tell which are gone.
    std::vector<std::pair<std::wstring, std::wstring>> before;
    for (const auto& record : config.joyAssignments) before.emplace_back(record->productName, record->productGuid);
    config.ClearJoyAssignments();
    joyInput.Stop();
    const bool ok = joyInput.Start();
    if (ok) configops::CreateAssignments(*this);
    for (const auto& record : config.joyAssignments) {
        auto same = std::find(before.begin(), before.end(), std::make_pair(record->productName, record->productGuid));
        if (same != before.end()) before.erase(same);
    }
    for (const auto& gone : before)
        EngineLog(L"controller lost name=\"%s\" guid=%s", gone.first.c_str(), gone.second.c_str());
    return ok;
}

bool OrvMain::RestartJoystick() {
    // It would recurse from inside the status it raises.
    if (RefusedInCallback(kHostCallStatus)) return false;
    bool joystickStarted, activated;
    {
        LockGuard guard(lock);
        DisarmEngine();
        joystickStarted = StartJoystickQuietly();
        activated = ArmedOrRefused(ActivateProfile());
    }
    // The host hears of the failure once `lock` is free: it may answer with
    // an export.
    if (!joystickStarted) ReportStatus(L"cannot start joystick routine.");
    return activated;
}
