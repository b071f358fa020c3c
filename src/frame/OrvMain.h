#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/RunProfile.h"
#include "frame/BaseLocker.h"

struct Profile;
struct Page;

// The single engine object: owns every component, starts and stops them in a
// fixed order, serialises the host's control and configuration calls with
// `lock`, and holds the engine-wide flags.
class OrvMain {
public:
    using SoundImage = std::unique_ptr<std::vector<uint8_t>>;

    OrvMain();
    virtual ~OrvMain();
    OrvMain(const OrvMain&) = delete;
    OrvMain& operator=(const OrvMain&) = delete;

    bool Begin();
    bool End();
    bool Control(bool on);
    bool Report(bool on);
    bool Pause();
    bool Resume();
    bool Reset();
    bool ClearAllData();

    // Shared routines of the configuration operations; callers hold `lock`.
    void DisarmEngine();
    bool ActivateProfile();

    // Flag setters of the exports.
    bool SetProfileSound(bool on);
    void SetWatchProcess(bool on) { watchProcess = on; }
    void SetMainWindow(HWND window) { mainWindow = window; }

    bool IsStarted() const { return started; }

    // Mapping engine with its thread and the pad map writer; has its own
    // started flag.
    RunProfile runtime;

    // Engine-wide state. The single-byte flags are read without a lock by
    // the threads that route events and follow the foreground.
    std::wstring defaultProfileName;
    Profile* currentProfile = nullptr;
    Page* currentPage = nullptr;
    std::vector<std::wstring> hostLikePrograms;
    HWND mainWindow = nullptr;
    std::array<SoundImage, 4> soundImages;
    std::array<std::wstring, 4> soundPaths;
    volatile bool started = false;
    volatile bool watchProcess = true;
    volatile bool engineRunning = true;
    volatile bool profileSound = false;
    volatile bool paused = false;
    volatile bool preview = true;
    std::wstring hostPath;
    // Serialises End, the control operations and every configuration
    // operation. First in the lock order: never taken while a component's
    // lock is held.
    BaseLocker lock;

private:
    void ResetState();
    void ReleaseSounds();
};
