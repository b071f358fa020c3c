#include "report/OrvReport.h"

#include <algorithm>
#include <cstring>

#include <mmsystem.h>

#include "frame/Callbacks.h"

namespace {
bool ValidIndex(int32_t index) { return index >= 0 && index < OrvReport::kSlots; }
}  // namespace

OrvReport::OrvReport() : thread(this) { Clear(); }

OrvReport::~OrvReport() {
    Clear();
    StopThread();
}

bool OrvReport::StartThread() { return grid.StartWorker(lock, thread); }

void OrvReport::StopThread() { grid.StopWorker(lock, thread); }

void OrvReport::OnThreadEvent() {
    {
        LockGuard guard(lock);
        const bool now = urgent || grid.Due(timeGetTime());
        urgent = false;
        if (!now) return;
    }
    Deliver();
}

uint32_t OrvReport::ThreadWaitMs() {
    LockGuard guard(lock);
    return grid.WaitMs(timeGetTime(), !AnyPending());
}

bool OrvReport::AnyPending() const {
    for (int i = 0; i < kSlots; ++i) {
        if (xyzRot[i].pending || pair[i].pending || sliderTrigger[i].pending || pov[i].pending || button[i].pending)
            return true;
    }
    return action.pending || launch.pending;
}

template <int N>
void OrvReport::Post(Values<N>* slots, int32_t index, const int32_t* values) {
    if (!ValidIndex(index) || !values) return;
    LockGuard guard(lock);
    Values<N>& slot = slots[index];
    if (enabled) {
        std::memcpy(slot.v, values, sizeof slot.v);
        slot.active = slot.pending = true;
    } else if (slot.active) {
        SetRest(slot);
        Rest(slot);
    }
    if (slot.pending) Posted();
}

void OrvReport::PostXYZRot(int32_t index, const int32_t* values) { Post(xyzRot, index, values); }
void OrvReport::PostPair(int32_t index, const int32_t* values) { Post(pair, index, values); }
void OrvReport::PostSliderTrigger(int32_t index, const int32_t* values) { Post(sliderTrigger, index, values); }
void OrvReport::PostPov(int32_t index, const int32_t* values) { Post(pov, index, values); }

void OrvReport::PostButton(int32_t index, int32_t joyId, uint32_t mask, const uint8_t* states,
                           const int32_t* values) {
    if (!ValidIndex(index)) return;
    LockGuard guard(lock);
    ButtonSlot& slot = button[index];
    if (enabled) {
        slot.joyId = joyId;
        slot.mask = mask;
        if (states) std::memcpy(slot.states, states, sizeof slot.states);
        if (values) std::memcpy(slot.values, values, sizeof slot.values);
        slot.active = slot.pending = true;
    } else if (slot.active) {
        SetRest(slot);
        Rest(slot);
    }
    if (slot.pending) Posted();
}

void OrvReport::PostAction(const std::wstring& profileName, const std::wstring& pageName, const uint8_t* keys,
                           int32_t keyCount, const int32_t* motion, const uint8_t* buttons, int32_t buttonCount) {
    LockGuard guard(lock);
    if (enabled) {
        action.profileName = profileName;
        action.pageName = pageName;
        action.keyCount = keys ? std::clamp(keyCount, 0, kMaxKeys) : 0;
        std::memset(action.keys, 0, sizeof action.keys);
        if (action.keyCount) std::memcpy(action.keys, keys, static_cast<size_t>(action.keyCount));
        if (motion) std::memcpy(action.motion, motion, sizeof action.motion);
        action.buttonCount = buttons ? std::clamp(buttonCount, 0, kMaxMouseButtons) : 0;
        std::memset(action.buttons, 0, sizeof action.buttons);
        if (action.buttonCount) std::memcpy(action.buttons, buttons, static_cast<size_t>(action.buttonCount));
        action.active = action.pending = true;
    } else if (action.active) {
        SetRest(action);
        Rest(action);
    }
    if (action.pending) Posted();
}

void OrvReport::PostLaunch(const std::wstring& profileName, const std::wstring& pageName,
                           const std::wstring& program) {
    LockGuard guard(lock);
    if (enabled) {
        launch.profileName = profileName;
        launch.pageName = pageName;
        launch.program = program;
        launch.active = launch.pending = true;
    } else if (launch.active) {
        SetRest(launch);
        Rest(launch);
    }
    if (launch.pending) Posted();
}

void OrvReport::SetRest(ButtonSlot& s) {
    s.joyId = 0;
    s.mask = 0;
    std::memset(s.states, 0, sizeof s.states);
    std::memset(s.values, 0, sizeof s.values);
}

void OrvReport::SetRest(ActionRecord& r) {
    r.profileName.clear();
    r.pageName.clear();
    std::memset(r.keys, 0, sizeof r.keys);
    r.keyCount = 0;
    const int32_t rest[6] = {0, 0, 0, 0, -1, -1};
    std::memcpy(r.motion, rest, sizeof r.motion);
    std::memset(r.buttons, 0, sizeof r.buttons);
    r.buttonCount = 0;
}

void OrvReport::SetRest(LaunchRecord& r) {
    r.profileName.clear();
    r.pageName.clear();
    r.program.clear();
}

void OrvReport::Clear() {
    LockGuard guard(lock);
    ClearLocked();
}

bool OrvReport::ClearIfStarted() {
    LockGuard guard(lock);
    if (!started) return false;
    ClearLocked();
    return true;
}

void OrvReport::MarkStarted() {
    LockGuard guard(lock);
    started = true;
}

bool OrvReport::IsStarted() {
    LockGuard guard(lock);
    return started;
}

bool OrvReport::SetEnabled(bool on) {
    LockGuard guard(lock);
    if (enabled == on) return false;
    enabled = on;
    return true;
}

bool OrvReport::IsEnabled() {
    LockGuard guard(lock);
    return enabled;
}

void OrvReport::ClearLocked() {
    started = false;
    auto clear = [](auto& slot) {
        SetRest(slot);
        slot.active = slot.pending = false;
    };
    for (int i = 0; i < kSlots; ++i) {
        clear(xyzRot[i]);
        clear(pair[i]);
        clear(sliderTrigger[i]);
        clear(pov[i]);
        clear(button[i]);
    }
    clear(action);
    clear(launch);
}

bool OrvReport::Neutralize() {
    {
        LockGuard guard(lock);
        auto neutral = [](auto& slot) {
            if (!slot.active) return;
            SetRest(slot);
            Rest(slot);
        };
        for (int i = 0; i < kSlots; ++i) {
            neutral(xyzRot[i]);
            neutral(pair[i]);
            neutral(sliderTrigger[i]);
            neutral(pov[i]);
            neutral(button[i]);
        }
        neutral(action);
        neutral(launch);
        urgent = true;
        // Woken below in any case; a sleeping thread must not also count it
        // as a post's wake.
        grid.Woken();
    }
    thread.Wake();
    return true;
}

void OrvReport::Deliver() {
    LockGuard guard(lock);
    grid.Passed(timeGetTime());
    // The callbacks run under `lock`: an export called from inside them
    // refuses instead of waiting for it.
    HostCallScope scope(kHostCallEngine);
    CallbackRegistry& cb = Callbacks();
    for (auto& s : xyzRot) {
        if (!s.pending) continue;
        if (OrvOnXYZRot fn = cb.xyzRot.load(std::memory_order_relaxed)) {
            const int32_t* v = s.v;
            fn(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
        }
        s.pending = false;
    }
    for (auto& s : pair) {
        if (!s.pending) continue;
        if (OrvOnPair fn = cb.pair.load(std::memory_order_relaxed)) {
            const int32_t* v = s.v;
            fn(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
        }
        s.pending = false;
    }
    for (auto& s : sliderTrigger) {
        if (!s.pending) continue;
        if (OrvOnSliderTrigger fn = cb.sliderTrigger.load(std::memory_order_relaxed)) {
            fn(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]);
        }
        s.pending = false;
    }
    for (auto& s : pov) {
        if (!s.pending) continue;
        if (OrvOnPov fn = cb.pov.load(std::memory_order_relaxed)) {
            const int32_t* v = s.v;
            fn(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        }
        s.pending = false;
    }
    for (auto& s : button) {
        if (!s.pending) continue;
        if (OrvOnButton fn = cb.button.load(std::memory_order_relaxed)) fn(s.joyId, s.mask, s.states, s.values);
        s.pending = false;
    }
    if (action.pending) {
        if (OrvOnAction fn = cb.action.load(std::memory_order_relaxed)) {
            const int32_t* m = action.motion;
            fn(action.profileName.c_str(), action.pageName.c_str(), action.keys, action.keyCount, m[0], m[1], m[2],
               m[3], m[4], m[5], action.buttons, action.buttonCount);
        }
        action.pending = false;
    }
    if (launch.pending) {
        if (OrvOnLaunch fn = cb.launch.load(std::memory_order_relaxed)) {
            fn(launch.profileName.c_str(), launch.pageName.c_str(), launch.program.c_str());
        }
        launch.pending = false;
    }
}
