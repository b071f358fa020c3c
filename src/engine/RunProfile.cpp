#include "engine/RunProfile.h"

RunProfile::RunProfile(OrvMain* owner) : owner(owner), worker(this) {}

RunProfile::~RunProfile() { Stop(); }

bool RunProfile::Start() {
    LockGuard guard(lock);
    if (!padMap.OpenForWriting()) return false;
    if (!worker.Start(kEnginePeriodMs)) {
        padMap.CloseMap();
        return false;
    }
    running = true;
    return true;
}

void RunProfile::Stop() {
    LockGuard guard(lock);
    padMap.CloseMap();
    if (running) {
        running = false;
        UnlockGuard unlocked(lock);
        worker.Stop(BaseThread::kNoTimeout);
    }
}

void RunProfile::SetPadsDisabled(bool disabled) {
    LockGuard guard(lock);
    padMap.SetDisabled(disabled);
}
