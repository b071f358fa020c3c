#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/BaseLocker.h"
#include "frame/ImplThread.h"
#include "output/OrvReportThread.h"
#include "output/OutputAction.h"
#include "output/OutputReportTarget.h"
#include "output/OutputSystem.h"

// The engine's only producer of synthetic keyboard and mouse input. Owners
// (opaque identities of firing functions) start, refresh and stop output
// actions; a 5 ms worker turns their timing modes into key and button
// transitions and sums their movement and wheel speeds. Shared hold counts
// keep overlapping actions consistent: a key goes down with the first action
// that presses it and up with the last that lets go. With nothing queued and
// nothing left to settle the worker sleeps; the first action wakes it.
class OrvKeyMse {
public:
    explicit OrvKeyMse(OutputReportTarget* owner, OutputSystem& system = RealOutputSystem());
    ~OrvKeyMse();
    OrvKeyMse(const OrvKeyMse&) = delete;
    OrvKeyMse& operator=(const OrvKeyMse&) = delete;

    bool Start();
    // Stops both threads, releases whatever the actions still hold and empties
    // the queue; preview is on afterwards.
    void Stop();
    // Stops every queued action and returns once the queue is empty.
    void StopAll();

    bool PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap,
                  int32_t duty, uint32_t delayMs, uint32_t periodMs);
    bool PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5],
                   int32_t absX, int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat,
                   bool toggle, bool tap, int32_t duty, bool confine, bool centre, uint32_t delayMs,
                   uint32_t periodMs);
    bool StopAction(const void* owner, bool delayed);
    // An action of that owner is queued and not asked to stop.
    bool HasAction(const void* owner);
    void SetPreview(bool on);
    // The joystick poll period: below the default 15 ms a new action wakes
    // a running worker, so its first press goes out at once.
    void SetPollPeriod(uint32_t ms);
    uint32_t PollPeriod();
    void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The worker's pass. Driven by the worker thread; with the worker stopped
    // a caller may drive it by hand.
    void Tick();

    bool IsStarted() const { return started; }
    bool IsPreview();
    int32_t KeyHold(uint8_t vk);
    int32_t ButtonHold(int index);
    size_t QueuedActions();
    int32_t Radius();
    // The foreground window rectangle last set: left, top, right, bottom.
    std::array<int32_t, 4> WindowRect();
    OrvReportThread& Reporter() { return report; }

private:
    friend class ImplThread<OrvKeyMse>;
    void OnThreadEvent();
    void OnThreadPeriod() { Tick(); }
    uint32_t ThreadWaitMs();
    // Nothing queued, and the last pass left no movement to settle (lock held).
    bool AtRest() const;
    // A new action is queued (lock held): a sleeping worker starts at once.
    void WakeIfSleeping() {
        if (workerSleeps) worker.Wake();
    }
    // A new action is queued (lock held): on the default period a running
    // worker starts it at its next tick, below it at once.
    void WakeForNewAction();

    // Per-tick mouse sums.
    struct MouseSums {
        int32_t sumX = 0, sumY = 0;
        int32_t targetX = -1, targetY = -1;
        int32_t hSum = 0, vSum = 0;
        bool lockX = false, lockY = false;
        bool confineX = false, confineY = false;
    };

    OutputAction* Find(const void* owner, bool isKey);
    // One pass over the queue. drain: every action is at its stop step, and
    // one never pressed leaves without an event (stop paths off the worker).
    void Pass(uint32_t dt, bool drain);
    void StopStep(OutputAction& action, MouseSums& sums);
    void RunTiming(OutputAction& action, bool& changed);
    // Drains the queue on this thread, sends an up for every key and button
    // still counted down, and zeroes the counts and the movement state.
    void ReleaseAllLocked();
    void StopAllThen(bool setPreview, bool previewValue);

    void Press(const OutputAction& action);
    void Release(const OutputAction& action);

    // Keys (OrvKeyMseKeys.cpp).
    void FillScanCodes();
    void SendKey(uint8_t vk, bool up, LPARAM extraInfo);
    void PressKeys(const uint8_t keys[4]);
    void ReleaseKeys(const uint8_t keys[4]);
    void RefreshKeys(OutputAction& action);
    void ChangeChord(const uint8_t from[4], const uint8_t to[4]);

    // Mouse (OrvKeyMseMouse.cpp).
    void SendButton(int index, bool up, LPARAM extraInfo);
    void PressButtons(const bool buttons[5]);
    void ReleaseButtons(const bool buttons[5]);
    void ChangeButtons(const bool from[5], const bool to[5]);
    void RefreshMouse(OutputAction& action);
    void MoveStep(OutputAction& action, MouseSums& sums);
    void CentreReturn(const OutputAction& action, MouseSums& sums);
    void EmitMouse(const MouseSums& sums, uint32_t dt);

    // Guards the queue, the hold counts, the mouse state, preview and the
    // window rectangle. After the engine's locks, before the reporter's.
    BaseLocker lock;
    OutputReportTarget* owner;
    OutputSystem& system;
    int32_t keyHolds[256] = {};
    int32_t buttonHolds[5] = {};
    uint32_t scanCodes[256] = {};
    bool extendedKeys[256] = {};  // sent with KEYEVENTF_EXTENDEDKEY
    int32_t lastSpeedX = 0, lastSpeedY = 0, lastHWheel = 0, lastVWheel = 0;
    int32_t lastAbsX = -1, lastAbsY = -1;
    int32_t remainderX = 0, remainderY = 0;  // 1/33000 pixel
    int32_t hWheelTime = 0, vWheelTime = 0;  // ms toward the next wheel step
    ImplThread<OrvKeyMse> worker;
    volatile bool started = false;
    bool preview = true;
    int32_t windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;
    int32_t radius = 0;
    uint32_t lastTick = 0;
    bool timerPeriodSet = false;
    // Guarded by `lock`. The worker waits without a period; set by it, and
    // taken back by it once woken.
    bool workerSleeps = false;
    // Stop has begun: the worker is not to be woken from its sleep any more.
    bool workerHalted = false;
    // Guarded by `lock`: the joystick poll period last given.
    uint32_t pollPeriodMs = 15;
    std::vector<OutputAction> actions;  // the queue; capacity reserved up front
    OrvReportThread report;
};
