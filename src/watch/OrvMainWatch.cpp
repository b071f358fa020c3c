// The engine host's side of the foreground watcher and the program launcher.
#include "config/Activation.h"
#include "frame/OrvMain.h"

namespace {
constexpr int kSwitchSound = 2;  // the profile's first sound image
}

void OrvMain::OnForeground(std::wstring exePath) {
    if (!started) return;
    // An empty path is a process nobody could open, and an empty host path
    // one without a device form (a network share): neither is the host.
    if (!exePath.empty() && exePath == hostPath) {
        // The host previews only while its own main window is in front.
        preview = GetForegroundWindow() == mainWindow;
        keyMse.SetPreview(preview);
        return;
    }
    for (const std::wstring& name : hostLikePrograms) {
        if (exePath.find(name) != std::wstring::npos) {
            preview = true;
            keyMse.SetPreview(true);
            return;
        }
    }
    preview = false;
    keyMse.SetPreview(false);
    if (!watchProcess) return;
    // The host edits bindings and profiles under the lock: walk them under
    // it too, and switch and tell the host before anything can go away.
    LockGuard guard(lock);
    for (const auto& binding : config.processBindings) {
        if (binding->devicePath != exePath || !binding->profile) continue;
        Profile* profile = binding->profile;
        if (profile == currentProfile) return;
        activation::SwitchProfileLocked(*this, profile);
        if (profileSound) PlayProfileSound(kSwitchSound);
        NotifyProcessProfile(profile, binding.get());
        return;
    }
    if (defaultProfileName.empty()) return;
    for (const auto& profile : config.profiles) {
        if (profile->name != defaultProfileName) continue;
        if (profile.get() == currentProfile) return;
        activation::SwitchProfileLocked(*this, profile.get());
        if (profileSound) PlayProfileSound(kSwitchSound);
        NotifyProfile(profile.get(), exePath);
        return;
    }
}

void OrvMain::OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (started) keyMse.SetWindowRect(left, top, right, bottom);
}

bool OrvMain::LaunchProgram(uint32_t code) {
    for (const auto& binding : config.processBindings) {
        if (binding->launchCode != code) continue;
        if (preview)
            ReportLaunch(binding->displayName);
        else if (engineRunning)
            booter.Enqueue(binding->programPath);
        return true;
    }
    return true;
}
