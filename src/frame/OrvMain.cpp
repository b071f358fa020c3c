#include "frame/OrvMain.h"

#include "frame/Callbacks.h"
#include "watch/ProcessPath.h"

OrvMain::OrvMain() {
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
    if (!keyMse.Start()) {
        ReportStatus(L"cannot start key/mouse thread.");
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
    if (keyMse.IsStarted()) keyMse.Stop();
    ReleaseSounds();
    ResetState();
    return true;
}

void OrvMain::DisarmEngine() {
    if (paused) return;
    // The mapping engine's disarm belongs before this line: once it is
    // disarmed, no function queues output anew.
    keyMse.StopAll();
}

void OrvMain::ReportOutput(const uint8_t* keyList, int32_t keyCount, int32_t speedX, int32_t speedY,
                           int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY,
                           const uint8_t* buttonList, int32_t buttonCount) {
    if (!preview || !currentProfile || !currentPage) return;
    PostActionReport(keyList, keyCount, speedX, speedY, hWheel, vWheel, absX, absY, buttonList,
                     buttonCount);
}

void OrvMain::PostActionReport(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t, const uint8_t*, int32_t) {}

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
