#include "frame/OrvMain.h"

#include "frame/Callbacks.h"
#include "watch/ProcessPath.h"

OrvMain::OrvMain() : runtime(this) {
    hostLikePrograms.push_back(L"devenv.exe");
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
    currentProfile = nullptr;
    currentPage = nullptr;
    defaultProfileName.clear();
    hostPath = ToDevicePath(GetHostPath());
    mainWindow = nullptr;
}

void OrvMain::ReleaseSounds() {
    for (auto& image : soundImages) image.reset();
}

bool OrvMain::Begin() {
    if (!runtime.IsRunning() && !runtime.Start()) {
        ReportStatus(L"cannot start runtime.");
        return false;
    }
    started = true;
    return true;
}

bool OrvMain::End() {
    lock.Lock();
    lock.Unlock();
    ClearAllData();
    LockGuard guard(lock);
    if (runtime.IsRunning()) runtime.Stop();
    ReleaseSounds();
    ResetState();
    return true;
}

void OrvMain::DisarmEngine() {
    if (paused) return;
}

bool OrvMain::ActivateProfile() {
    if (paused) return true;
    return currentProfile != nullptr;
}

bool OrvMain::ClearAllData() {
    {
        LockGuard guard(lock);
        DisarmEngine();
        currentProfile = nullptr;
    }
    return true;
}

bool OrvMain::Control(bool on) {
    LockGuard guard(lock);
    DisarmEngine();
    engineRunning = on;
    // Games get their real pads back while the mapping is off.
    if (runtime.padMap.IsOpen()) runtime.SetPadsDisabled(!on);
    return ActivateProfile();
}

bool OrvMain::Report(bool) {
    LockGuard guard(lock);
    return true;
}

bool OrvMain::Pause() {
    LockGuard guard(lock);
    DisarmEngine();
    paused = true;
    return true;
}

bool OrvMain::Resume() {
    LockGuard guard(lock);
    paused = false;
    return ActivateProfile();
}

bool OrvMain::Reset() {
    LockGuard guard(lock);
    DisarmEngine();
    return ActivateProfile();
}

bool OrvMain::SetProfileSound(bool on) {
    LockGuard guard(lock);
    profileSound = on;
    return true;
}
