#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/RunProfile.h"
#include "frame/BaseLocker.h"
#include "report/OrvReport.h"
#include "output/OrvKeyMse.h"
#include "output/OutputReportTarget.h"
#include "watch/BootProgram.h"
#include "watch/WatchForeground.h"

// The single engine object: owns every component, starts and stops them in a
// fixed order, serialises the host's control and configuration calls with
// `lock`, and holds the engine-wide flags.
class OrvMain : public OutputReportTarget {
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

    // Shared routines of the configuration operations (src/config/); callers
    // hold `lock`, except SwitchProfile, which takes it.
    void DisarmEngine();
    void SuspendEngine();
    bool ActivateProfile();
    bool RearmProfile();
    void ApplyProfileSettings();
    bool SwitchProfile(Profile* profile);
    void LoadSounds(const std::wstring& p1, const std::wstring& p2, const std::wstring& p3,
                    const std::wstring& p4);
    // Takes no OrvMain lock: called by the engine while it evaluates.
    bool PlayProfileSound(int type);

    // Flag setters of the exports.
    bool SetProfileSound(bool on);
    void SetWatchProcess(bool on) { watchProcess = on; }
    void SetMainWindow(HWND window) { mainWindow = window; }

    bool IsStarted() const { return started; }

    // The foreground watcher's notices (watcher thread). OnForeground sets
    // preview and switches profiles by process binding or to the default
    // profile; OnWindowRect feeds the mouse's centre positioning.
    virtual void OnForeground(std::wstring exePath);
    virtual void OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // A launch function fired (the engine's thread, no OrvMain lock): the
    // bound program is reported to the host in preview, otherwise handed to
    // the launcher. True also when no binding has the code.
    bool LaunchProgram(uint32_t code);

    // The output preview's report (report thread): passed on to the host
    // while the host is in front and a profile page is active.
    void ReportOutput(const uint8_t* keyList, int32_t keyCount, int32_t speedX, int32_t speedY,
                      int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY,
                      const uint8_t* buttonList, int32_t buttonCount) override;

    // Components, in the order they are built.
    ImplWatchForeground<OrvMain> watch{this};
    OrvReport report;
    OrvKeyMse keyMse{this};
    // Mapping engine with its thread and the pad map writer; has its own
    // started flag.
    RunProfile runtime;

    // Engine-wide state. The single-byte flags are read without a lock by
    // the threads that route events and follow the foreground.
    ConfigStore config;
    std::wstring defaultProfileName;
    Profile* currentProfile = nullptr;
    Page* currentPage = nullptr;
    BootProgram booter;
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
    // Guards `soundImages` against playback from other threads while they
    // are replaced. A leaf: taken under any other lock, takes none itself.
    BaseLocker soundLock;

private:
    void ResetState();
    void ReleaseSounds();
    // Sets the report queue's enabled flag; a change to off sends every
    // active slot's rest values once. The caller holds `lock`.
    void SetReportsEnabled(bool on);

    bool timerPeriodSet = false;  // timeBeginPeriod(1) is in force until End
};
