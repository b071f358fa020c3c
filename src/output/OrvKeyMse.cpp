#include "output/OrvKeyMse.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>

#include "frame/ElapsedMs.h"

namespace {
constexpr uint32_t kTickMs = 5;
// The default joystick poll period: on it a new action keeps to the tick grid.
constexpr uint32_t kDefaultPollMs = 15;
// Enough for every function of a large page at once; beyond it the queue
// grows, outside the steady path.
constexpr size_t kQueueReserve = 256;
}  // namespace

OrvKeyMse::OrvKeyMse(OutputReportTarget* owner, OutputSystem& system)
    : owner(owner), system(system), worker(this), report(owner) {
    FillScanCodes();
    actions.reserve(kQueueReserve);
    lastTick = system.Now();
}

OrvKeyMse::~OrvKeyMse() { Stop(); }

bool OrvKeyMse::Start() {
    if (started) return true;
    // Set before the worker exists, so its first tick measures from here.
    lastTick = system.Now();
    if (!timerPeriodSet) timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
    {
        LockGuard guard(lock);
        workerSleeps = workerHalted = false;
    }
    if (report.StartThread() && worker.Start(kTickMs)) {
        started = true;
        worker.Wake();
        return true;
    }
    Stop();
    return false;
}

void OrvKeyMse::Stop() {
    {
        // No wake may reach the worker while its handles are closed.
        LockGuard guard(lock);
        workerHalted = true;
        workerSleeps = false;
    }
    report.StopThread();
    worker.Stop(BaseThread::kNoTimeout);
    {
        // Both threads are gone (or parked, during a detach under the loader
        // lock), so nothing else holds this lock: release on this thread.
        LockGuard guard(lock);
        ReleaseAllLocked();
        preview = true;
    }
    started = false;
    if (timerPeriodSet) {
        timeEndPeriod(1);
        timerPeriodSet = false;
    }
}

void OrvKeyMse::StopAll() { StopAllThen(false, false); }

void OrvKeyMse::SetPreview(bool on) {
    // The mode changes only once the queue is empty: releases go out under
    // the mode their presses were made in.
    StopAllThen(true, on);
}

void OrvKeyMse::StopAllThen(bool setPreview, bool previewValue) {
    LockGuard guard(lock);
    for (bool first = true;; first = false) {
        // Marked on every round: an action queued or refreshed meanwhile
        // would otherwise keep the queue from ever emptying.
        for (OutputAction& action : actions) {
            action.stopRequested = true;
            action.stopDelayed = false;
            action.stopDone = false;
        }
        if (!first && actions.empty()) break;
        if (!worker.IsRunning()) break;  // no worker to wait for: drained below
        worker.Wake();
        UnlockGuard unlocked(lock);
        Sleep(1);
    }
    ReleaseAllLocked();
    if (setPreview) preview = previewValue;
}

void OrvKeyMse::ReleaseAllLocked() {
    if (!actions.empty()) Pass(0, true);
    // Counts at 1 or more are keys and buttons down in the system; whatever
    // the actions did not give back goes up here.
    LPARAM extraInfo = system.ExtraInfo();
    for (int vk = 255; vk >= 0; --vk) {
        if (keyHolds[vk] >= 1) SendKey(static_cast<uint8_t>(vk), true, extraInfo);
    }
    for (int b = kMouseButtons - 1; b >= 0; --b) {
        if (buttonHolds[b] >= 1) SendButton(b, true, extraInfo);
    }
    std::memset(keyHolds, 0, sizeof keyHolds);
    std::memset(buttonHolds, 0, sizeof buttonHolds);
    remainderX = remainderY = 0;
    hWheelTime = vWheelTime = 0;
}

OutputAction* OrvKeyMse::Find(const void* actionOwner, bool isKey) {
    for (OutputAction& action : actions) {
        if (action.owner == actionOwner && action.isKey == isKey) return &action;
    }
    return nullptr;
}

bool OrvKeyMse::PlayKeys(const void* actionOwner, const uint8_t keys[4], bool repeat, bool toggle,
                         bool tap, int32_t duty, uint32_t delayMs, uint32_t periodMs) {
    if (!actionOwner) return false;
    uint8_t chord[kChordSlots] = {};
    if (keys) std::memcpy(chord, keys, sizeof chord);
    LockGuard guard(lock);
    OutputAction* found = Find(actionOwner, true);
    if (!found) {
        OutputAction action;
        action.owner = actionOwner;
        action.isKey = true;
        std::memcpy(action.keys, chord, sizeof chord);
        action.repeat = repeat;
        action.toggle = toggle;
        action.tap = tap;
        action.duty = duty;
        action.delayMs = delayMs;
        action.halfPeriodMs = periodMs / 2;
        actions.push_back(action);
        WakeForNewAction();
        return true;
    }
    std::memcpy(found->nextKeys, chord, sizeof chord);
    found->nextRepeat = repeat;
    found->nextToggle = toggle;
    found->nextTap = tap;
    found->nextDuty = duty;
    found->refreshPending = true;
    found->refreshApplied = false;
    worker.Wake();
    return true;
}

bool OrvKeyMse::PlayMouse(const void* actionOwner, int32_t speedX, int32_t speedY,
                          const bool buttons[5], int32_t absX, int32_t absY, int32_t hWheel,
                          int32_t vWheel, bool repeat, bool toggle, bool tap, int32_t duty,
                          bool confine, bool centre, uint32_t delayMs, uint32_t periodMs) {
    if (!actionOwner) return false;
    bool held[kMouseButtons] = {};
    if (buttons) std::copy(buttons, buttons + kMouseButtons, held);
    LockGuard guard(lock);
    OutputAction* found = Find(actionOwner, false);
    OutputAction fresh;
    OutputAction& action = found ? *found : fresh;
    action.speedX = speedX;
    action.speedY = speedY;
    action.absX = absX;
    action.absY = absY;
    action.hWheel = hWheel;
    action.vWheel = vWheel;
    if (!found) {
        action.owner = actionOwner;
        std::copy(held, held + kMouseButtons, action.buttons);
        action.repeat = repeat;
        action.toggle = toggle;
        action.tap = tap;
        action.duty = duty;
        action.confine = confine;
        action.centre = centre;
        action.delayMs = delayMs;
        action.halfPeriodMs = periodMs / 2;
        actions.push_back(action);
        WakeForNewAction();
        return true;
    }
    std::copy(held, held + kMouseButtons, action.nextButtons);
    action.nextRepeat = repeat;
    action.nextToggle = toggle;
    action.nextConfine = confine;
    action.nextCentre = centre;
    action.nextTap = tap;
    action.nextDuty = duty;
    // A refresh of a mouse action cancels a pending stop.
    action.stopRequested = false;
    action.stopDone = false;
    action.refreshPending = true;
    action.refreshApplied = false;
    worker.Wake();
    return true;
}

void OrvKeyMse::WakeForNewAction() {
    if (pollPeriodMs >= kDefaultPollMs) {
        // A running worker is not woken: the action starts at its next tick.
        WakeIfSleeping();
    } else if (!workerHalted) {
        // A finer poll asked for the lower latency: the press goes out now.
        worker.Wake();
    }
}

void OrvKeyMse::SetPollPeriod(uint32_t ms) {
    LockGuard guard(lock);
    pollPeriodMs = ms;
}

uint32_t OrvKeyMse::PollPeriod() {
    LockGuard guard(lock);
    return pollPeriodMs;
}

bool OrvKeyMse::HasAction(const void* actionOwner) {
    LockGuard guard(lock);
    for (const OutputAction& action : actions)
        if (action.owner == actionOwner && !action.stopRequested) return true;
    return false;
}

bool OrvKeyMse::StopAction(const void* actionOwner, bool delayed) {
    if (!actionOwner) return false;
    LockGuard guard(lock);
    for (OutputAction& action : actions) {
        if (action.owner != actionOwner) continue;
        action.stopRequested = true;
        action.stopDone = false;
        action.elapsedMs = 0;
        action.stopElapsedMs = 0;
        action.stopDelayed = delayed;
        worker.Wake();
        break;
    }
    return true;
}

bool OrvKeyMse::AtRest() const {
    return actions.empty() && lastSpeedX == 0 && lastSpeedY == 0 && lastHWheel == 0 && lastVWheel == 0 &&
           lastAbsX == -1 && lastAbsY == -1;
}

uint32_t OrvKeyMse::ThreadWaitMs() {
    LockGuard guard(lock);
    workerSleeps = !workerHalted && AtRest();
    return workerSleeps ? BaseThread::kNoTimeout : kTickMs;
}

void OrvKeyMse::OnThreadEvent() {
    bool resumed;
    {
        LockGuard guard(lock);
        resumed = workerSleeps;
        workerSleeps = false;
    }
    // The first tick after the sleep moves as far as a tick on the grid:
    // the time asleep is not movement owed.
    if (resumed) lastTick = system.Now() - kTickMs;
    Tick();
}

void OrvKeyMse::Tick() {
    uint32_t now = system.Now();
    uint32_t dt = ElapsedMs(now, lastTick);
    lastTick = now;
    LockGuard guard(lock);
    Pass(dt, false);
}

void OrvKeyMse::Pass(uint32_t dt, bool drain) {
    MouseSums sums;
    bool changed = false;
    size_t kept = 0;
    const size_t count = actions.size();
    for (size_t i = 0; i < count; ++i) {
        OutputAction& action = actions[i];
        bool remove = false;
        if (drain) {
            // Off the worker nothing is pressed just to be let go again.
            if (action.started) {
                StopStep(action, sums);
                changed = true;
            }
            remove = true;
        } else if (!action.started) {
            Press(action);
            action.elapsedMs = 0;
            action.started = action.down = true;
            changed = true;
            if (!action.isKey) MoveStep(action, sums);
        } else if (action.stopRequested && (!action.stopDelayed || action.stopElapsedMs >= action.delayMs)) {
            StopStep(action, sums);
            changed = true;
            remove = true;
        } else {
            if (action.refreshPending && !action.refreshApplied) {
                if (action.isKey) RefreshKeys(action);
                else RefreshMouse(action);
                action.refreshApplied = true;
                changed = true;
            }
            action.elapsedMs += dt;
            if (action.stopRequested) action.stopElapsedMs += dt;
            RunTiming(action, changed);
            if (!action.isKey) MoveStep(action, sums);
        }
        if (!remove) {
            if (kept != i) actions[kept] = action;
            ++kept;
        }
    }
    actions.erase(actions.begin() + kept, actions.end());

    EmitMouse(sums, dt);

    bool reportNeeded = changed || sums.sumX != 0 || sums.sumY != 0 || sums.hSum != 0 ||
                        sums.vSum != 0 || sums.targetX != -1 || sums.targetY != -1 ||
                        lastSpeedX != 0 || lastSpeedY != 0 || lastHWheel != 0 || lastVWheel != 0 ||
                        lastAbsX != -1 || lastAbsY != -1;
    lastSpeedX = sums.sumX;
    lastSpeedY = sums.sumY;
    lastHWheel = sums.hSum;
    lastVWheel = sums.vSum;
    lastAbsX = sums.targetX;
    lastAbsY = sums.targetY;
    if (reportNeeded && preview) {
        report.UpdateReport(keyHolds, buttonHolds, sums.sumX, sums.sumY, sums.hSum, sums.vSum,
                            sums.targetX, sums.targetY);
    }
}

void OrvKeyMse::StopStep(OutputAction& action, MouseSums& sums) {
    if (action.stopDone) return;
    if (action.down) Release(action);
    action.down = false;
    if (!action.isKey && action.confine && action.centre) CentreReturn(action, sums);
    action.stopDone = true;
}

void OrvKeyMse::RunTiming(OutputAction& action, bool& changed) {
    if (action.toggle || (action.repeat && action.repeatArmed)) {
        if (action.elapsedMs >= action.halfPeriodMs) {
            if (action.down) Release(action);
            else Press(action);
            // The overshoot carries into the next phase.
            action.elapsedMs -= action.halfPeriodMs;
            action.down = !action.down;
        }
    } else if (action.repeat) {
        if (action.elapsedMs >= action.delayMs) {
            action.repeatArmed = true;
            action.elapsedMs = action.halfPeriodMs;  // the next tick releases
        }
    } else if (action.tap) {
        if (action.elapsedMs >= action.halfPeriodMs && action.down) {
            Release(action);
            action.down = false;
            changed = true;
        }
    } else if (action.duty != -1) {
        const uint32_t full = 2u * action.halfPeriodMs;
        const uint32_t on = std::min(static_cast<uint32_t>(action.duty) * full / 1000u, full);
        if (action.elapsedMs >= full) {
            if (!action.down) {
                Press(action);
                action.down = true;
            }
            action.elapsedMs -= full;
        } else if (action.elapsedMs >= on && action.down) {
            Release(action);
            action.down = false;
        }
    }
}

void OrvKeyMse::Press(const OutputAction& action) {
    if (action.isKey) PressKeys(action.keys);
    else PressButtons(action.buttons);
}

void OrvKeyMse::Release(const OutputAction& action) {
    if (action.isKey) ReleaseKeys(action.keys);
    else ReleaseButtons(action.buttons);
}

bool OrvKeyMse::IsPreview() {
    LockGuard guard(lock);
    return preview;
}

int32_t OrvKeyMse::KeyHold(uint8_t vk) {
    LockGuard guard(lock);
    return keyHolds[vk];
}

int32_t OrvKeyMse::ButtonHold(int index) {
    LockGuard guard(lock);
    return index >= 0 && index < kMouseButtons ? buttonHolds[index] : 0;
}

size_t OrvKeyMse::QueuedActions() {
    LockGuard guard(lock);
    return actions.size();
}

int32_t OrvKeyMse::Radius() {
    LockGuard guard(lock);
    return radius;
}
