// The engine host's side of the foreground watcher and the program launcher.
#include "log/EngineLog.h"
#include "main/OrvMain.h"

namespace {
// A new program in front lets every output go (`letGo`), also when preview
// stays; the same program keeps its output unless preview changes. Logged on
// changes only.
void SetPreview(OrvMain& main, bool on, const std::wstring& exePath, bool letGo) {
    if (main.preview == on && !letGo) return;
    if (main.preview != on) EngineLog(L"preview %s program=\"%s\"", on ? L"on" : L"off", exePath.c_str());
    main.preview = on;
    main.keyMse.SetPreview(on);
}
}  // namespace

void OrvMain::OnForeground(std::wstring exePath) {
    if (!started) return;
    // The same program judged again (a binding or main window given while it
    // is in front) keeps what its keys hold unless preview changes; another
    // program lets everything go.
    const bool sameProgram = exePath == frontPath;
    frontPath = exePath;
    // An empty path is a process nobody could open, and an empty host path
    // one without a device form (a network share): neither is the host.
    hostInFront = !exePath.empty() && exePath == hostPath;
    bool on = false;
    if (hostInFront) {
        // The host previews only while its own main window is in front.
        on = GetForegroundWindow() == mainWindow;
    } else {
        for (const std::wstring& name : hostLikePrograms) {
            if (exePath.find(name) != std::wstring::npos) on = true;
        }
    }
    SetPreview(*this, on, exePath, !sameProgram);
    // Neither the host nor a program like it switches profiles.
    if (hostInFront || on) return;
    if (!watchProcess) return;
    // The host edits bindings and profiles under the lock: walk them and
    // switch under it too. The host hears of the switch only after the lock
    // is released, from copies: a slow callback must not hold up every
    // export, nor End.
    ProfileNotice notice;
    if (!LockForWatcher()) return;
    {
        LockGuard guard(lock, AdoptLock{});
        notice = SwitchForForeground(exePath);
    }
    TellProfile(notice);
}

OrvMain::ProfileNotice OrvMain::SwitchForForeground(const std::wstring& exePath) {
    for (const auto& binding : config.processBindings) {
        if (binding->devicePath != exePath || !binding->profile) continue;
        Profile* profile = binding->profile;
        if (profile == currentProfile) return {};
        SwitchProfileLocked(profile, L"binding", binding->displayName.c_str(), exePath.c_str());
        if (profileSound) PlayProfileSound(kSwitchSound);
        return {true, profile->name, profile->startPage, binding->displayName};
    }
    if (defaultProfileName.empty()) return {};
    for (const auto& profile : config.profiles) {
        if (profile->name != defaultProfileName) continue;
        if (profile.get() == currentProfile) return {};
        SwitchProfileLocked(profile.get(), L"default", nullptr, exePath.c_str());
        if (profileSound) PlayProfileSound(kSwitchSound);
        return {true, profile->name, profile->startPage, exePath};
    }
    return {};
}

bool OrvMain::LockForWatcher() {
    // End holds `lock` while it stops this thread: a watcher still waiting
    // then would be terminated inside the wait.
    return lock.LockUnless(endings);
}

void OrvMain::OnFrontWindow(HWND front) {
    if (!started || !hostInFront) return;
    SetPreview(*this, front == mainWindow, frontPath, false);
}

void OrvMain::OnPumpPass() {
    const HWND front = GetForegroundWindow();
    if (front == pumpSawFront) return;
    pumpSawFront = front;
    LockGuard guard(pumpWakeLock);
    if (pumpMayWake) watch.Wake();
}

void OrvMain::OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (started) keyMse.SetWindowRect(left, top, right, bottom);
}

bool OrvMain::LaunchProgram(uint32_t code) {
    for (const auto& binding : config.processBindings) {
        if (binding->launchCode != code) continue;
        const wchar_t* how = L"skipped: mapping off";
        if (preview) {
            ReportLaunch(binding->displayName);
            how = L"previewed";
        } else if (engineRunning) {
            booter.Enqueue(binding->programPath);
            how = L"queued";
        }
        EngineLog(L"launch code=0x%08x program=\"%s\" %s", code, binding->programPath.c_str(), how);
        return true;
    }
    EngineLog(L"launch code=0x%08x no binding has the code", code);
    return true;
}
