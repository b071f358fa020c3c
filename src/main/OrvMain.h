#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/EngineHost.h"
#include "engine/RunProfile.h"
#include "frame/BaseLocker.h"
#include "frame/EngineEventSink.h"
#include "input/ImplJoyInput.h"
#include "output/OrvKeyMse.h"
#include "output/OutputReportTarget.h"
#include "report/OrvReport.h"
#include "watch/BootProgram.h"
#include "watch/WatchForeground.h"

// The single engine object: owns every component, starts and stops them in a
// fixed order, serialises the host's control and configuration calls with
// `lock`, and holds the engine-wide flags.
class OrvMain : public OutputReportTarget, public EngineHost {
public:
    // First member: built first, destroyed last.
    ImplJoyInput<OrvMain> joyInput;

    using SoundImage = std::unique_ptr<std::vector<uint8_t>>;

    // `joySystem`: where the joystick input meets the hardware.
    explicit OrvMain(const JoySystem& joySystem = JoySystem::Default());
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
    // Joystick input (re)started and one assignment per enumerated device;
    // reports "cannot start joystick routine." on failure.
    bool StartJoystick();
    // The joystick restart of API_UpdateJoystick, under `lock`; its status
    // is reported after `lock` is released.
    bool RestartJoystick();

    // How configuration changes reach the running engine (OrvMainActivation.cpp).
    // The full path disarms before a change and rebuilds from the current
    // profile after it; the light path releases active functions, keeps the
    // bindings and re-arms. While paused all of these leave the engine alone
    // (the activations report success). Callers hold `lock`, except
    // SwitchProfile, which takes it.
    void DisarmEngine();
    void SuspendEngine();
    bool ActivateProfile();
    bool RearmProfile();
    void ApplyProfileSettings();
    // Makes `profile` current and activates it; true at once when it already
    // is. With a cause, the switch is logged (see LogProfileSwitch).
    bool SwitchProfileLocked(Profile* profile, const wchar_t* cause = nullptr, const wchar_t* binding = nullptr,
                             const wchar_t* program = nullptr);
    // The same, taking `lock`. A profile no longer in the store (removed
    // while the caller waited for the lock) is refused.
    bool SwitchProfile(Profile* profile);
    // For the exports whose result is an activation's: false when the
    // mapping was left unarmed, which then becomes the call's refusal reason.
    bool ArmedOrRefused(bool armed);

    // A configuration edit on the full path: the engine disarmed while
    // `edit` changes records it may hold, then rebuilt from the current
    // profile. Returns what `edit` returns. The caller holds `lock`.
    template <class Edit>
    auto EditDisarmed(Edit&& edit) {
        DisarmEngine();
        return ThenActivate(edit, [this] { ActivateProfile(); });
    }
    // The light path, for edits that keep every binding the engine holds:
    // active functions released, `edit` run, the engine re-armed.
    template <class Edit>
    auto EditSuspended(Edit&& edit) {
        SuspendEngine();
        return ThenActivate(edit, [this] { RearmProfile(); });
    }

    // Replaces the four sound images with the files' contents and records
    // the paths (OrvMainSounds.cpp).
    static constexpr int kSoundImages = 4;
    void LoadSounds(const std::wstring (&paths)[kSoundImages]);
    void LoadSounds(const std::wstring& p1, const std::wstring& p2, const std::wstring& p3,
                    const std::wstring& p4);
    // Plays the image of type 2..5 when loaded; any other type stops playback.
    // Takes no OrvMain lock: called by the engine while it evaluates.
    bool PlayProfileSound(int type) override;

    // EngineHost: the engine's outputs go to keyMse, owned by the bound
    // function that starts them.
    bool PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap, int32_t duty,
                  uint32_t delayMs, uint32_t periodMs) override;
    bool PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5], int32_t absX,
                   int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat, bool toggle, bool tap,
                   int32_t duty, bool confine, bool centre, uint32_t delayMs, uint32_t periodMs) override;
    bool StopAction(const void* owner, bool delayed) override;
    bool HasAction(const void* owner) override;

    // Flag setters of the exports.
    bool SetProfileSound(bool on);
    void SetWatchProcess(bool on) { watchProcess = on; }
    void SetMainWindow(HWND window) {
        mainWindow = window;
        LookAgainAtFront();
    }
    // The joystick poll period, 1..15 ms, for the running input at once and
    // for every later start; false (nothing changes) out of range. Takes
    // only the input's and the output's own locks.
    bool SetPollPeriod(int32_t ms);
    // The program in front is judged again as if it had just come forward
    // (binding, default profile, preview), at the watcher's next look, which
    // this wakes: a binding or main window given while its program is in
    // front applies at once. Takes only the watcher's own lock.
    void LookAgainAtFront() {
        watch.Forget();
        watch.Wake();
    }

    bool IsStarted() const { return started; }

    // The foreground watcher's notices (watcher thread). OnForeground sets
    // preview and switches profiles by process binding or to the default
    // profile; OnWindowRect feeds the mouse's centre positioning.
    virtual void OnForeground(std::wstring exePath);
    virtual void OnWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Another window of the program in front came forward: while that
    // program is the host, preview follows whether it is the main window.
    virtual void OnFrontWindow(HWND front);
    // After every pass of the joystick pump (pump thread): a glance at the
    // window in front, waking the watcher when it changed. The system's
    // foreground notice is not raised everywhere (not at all under Wine, not
    // for some restores from the taskbar), and this costs one call per poll
    // on a thread that wakes for its polls anyway.
    void OnPumpPass();

    // Virtual slots: the components' notices. The input events arrive on
    // the joystick pump thread and take no OrvMain lock.
    // The host hears of an automatic profile switch while another program
    // is in front, of a page change while it is itself in front.
    virtual void NotifyProfile(Profile* profile, std::wstring exePath);
    virtual void NotifyProcessProfile(Profile* profile, ProcessBinding* binding);
    void NotifyPage(Profile* profile, Page* page) override;
    void NotifyGroupPages(Profile* profile, Page* const (&pages)[5]) override;
    virtual void Report(int32_t value);
    virtual void OnDeviceChange(WPARAM wParam, LPARAM lParam);
    virtual void OnXYZRot(int32_t reserved, int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx,
                          int32_t ry, int32_t rz, int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx,
                          int32_t avgRy, int32_t avgRz);
    virtual void OnPair(int32_t reserved, int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        int32_t angle0, int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1,
                        int32_t length1);
    virtual void OnSliderTrigger(int32_t reserved, int32_t joyId, int32_t slider0, int32_t slider1,
                                 int32_t average0, int32_t average1);
    virtual void OnPov(int32_t reserved, int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3,
                       int32_t press0, int32_t press1, int32_t press2, int32_t press3);
    virtual void OnButton(int32_t reserved, int32_t joyId, uint32_t heldMask, const uint8_t* states,
                          const int32_t* presses);

    // A launch function fired (the engine's thread, no OrvMain lock): the
    // bound program is reported to the host in preview, otherwise handed to
    // the launcher. True also when no binding has the code.
    bool LaunchProgram(uint32_t code) override;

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

    // A bound program the engine would launch while previewing: reported to
    // the host instead.
    void ReportLaunch(const std::wstring& program);

    // Copies the active profile's and page's names for the reports made
    // without OrvMain's lock (the output preview, the launch report), which
    // therefore never read a record the host may rename or free. Called
    // after every change of `currentProfile`, `currentPage` or their names,
    // by a thread that holds `lock` or the engine lock.
    void PublishActiveNames();
    // The copies; false while no profile page is active.
    bool ActiveNames(std::wstring& profileName, std::wstring& pageName);
    // The host's state queries, from the same copies: the current profile,
    // and the page of joystick ID joyId (-1..3). False when there is none.
    bool CurrentProfileName(std::wstring& name);
    bool CurrentPageName(int32_t joyId, std::wstring& name);

    // The mapping engine's road for the input events; null while there is
    // no engine to take them.
    EngineEventSink* engineSink = nullptr;

    // Engine-wide state. The single-byte flags are read without a lock by
    // the threads that route events and follow the foreground.
    ConfigStore config;
    std::wstring defaultProfileName;
    Profile* currentProfile = nullptr;
    Page* currentPage = nullptr;
    BootProgram booter;
    HWND mainWindow = nullptr;
    std::array<SoundImage, kSoundImages> soundImages;
    std::array<std::wstring, kSoundImages> soundPaths;
    volatile bool started = false;
    volatile bool watchProcess = true;
    volatile bool engineRunning = true;
    volatile bool profileSound = false;
    volatile bool paused = false;
    volatile bool preview = true;
    // Whether the pump may wake the watcher: set once the watcher runs,
    // cleared before End stops it. Its lock takes no other and is taken only
    // when the window in front changed.
    BaseLocker pumpWakeLock;
    bool pumpMayWake = false;  // the watcher's last program was the host (watcher thread only)
    std::wstring hostPath;
    // Serialises End, the control operations and every configuration
    // operation. First in the lock order: never taken while a component's
    // lock is held.
    BaseLocker lock;
    // Guards `soundImages` against playback from other threads while they
    // are replaced. A leaf: taken under any other lock, takes none itself.
    BaseLocker soundLock;

private:
    // What the host hears of a profile switch: copies, so that the call can
    // be made once `lock` is released.
    struct ProfileNotice {
        bool due = false;
        std::wstring profile, startPage, third;
    };
    void TellProfile(const ProfileNotice& notice);
    // The profile switch of a foreground program, under `lock`.
    ProfileNotice SwitchForForeground(const std::wstring& exePath);
    // Waits for `lock` as the foreground watcher may: false once End is
    // under way.
    bool LockForWatcher();

    bool StartJoystickQuietly();
    void ResetState();
    // Stops playback, then frees the images and forgets their paths, so the
    // next activation reads the files again even when the paths are the same.
    void ReleaseSounds();
    void StopPlaybackLocked();
    // Runs `edit`, then `activate`, and returns what `edit` returned.
    template <class Edit, class Activate>
    static auto ThenActivate(Edit& edit, Activate activate) {
        if constexpr (std::is_void_v<decltype(edit())>) {
            edit();
            activate();
        } else {
            auto result = edit();
            activate();
            return result;
        }
    }
    // Sets the report queue's enabled flag; a change to off sends every
    // active slot's rest values once. The caller holds `lock`.
    void SetReportsEnabled(bool on);

    bool timerPeriodSet = false;  // timeBeginPeriod(1) is in force until End

    // State only OrvMain's own files touch.
    // Programs treated like the host itself (a development environment).
    std::vector<std::wstring> hostLikePrograms;
    bool hostInFront = false;
    std::wstring frontPath;  // the watcher's last program (watcher thread only)
    HWND pumpSawFront = nullptr;  // the window in front at the pump's last pass (pump thread only)
    // Guards the name copies below. A leaf like `soundLock`.
    BaseLocker namesLock;
    std::wstring activeProfileName;
    std::wstring activePageName;
    bool namesSet = false;  // both a profile and a page are active
    std::wstring currentProfileName;
    bool profileNameSet = false;
    // The pad groups' pages as the engine last sent them (see EngineHost)
    // and their names; a page is dropped once it is no page of the current
    // profile, before its record can be freed and its address reused.
    Page* groupPages[5] = {};
    std::wstring groupPageNames[5];
    // Ends under way (a count: hosts may end from two threads at once): the
    // foreground watcher stops waiting for `lock` while it is not 0.
    volatile LONG endings = 0;
};
