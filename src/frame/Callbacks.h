#pragma once
#include <atomic>
#include <cstdint>

#include "orvane/OrvaneRun.h"

// The host's registered functions: plain pointer stores, no lock; the engine
// reads the pointer each time it raises a callback.
struct CallbackRegistry {
    std::atomic<OrvOnReport> report{nullptr};
    std::atomic<OrvOnStatus> status{nullptr};
    std::atomic<OrvOnDeviceChange> deviceChange{nullptr};
    std::atomic<OrvOnProfilePage> profilePage{nullptr};
    std::atomic<OrvOnXYZRot> xyzRot{nullptr};
    std::atomic<OrvOnPair> pair{nullptr};
    std::atomic<OrvOnSliderTrigger> sliderTrigger{nullptr};
    std::atomic<OrvOnPov> pov{nullptr};
    std::atomic<OrvOnButton> button{nullptr};
    std::atomic<OrvOnAction> action{nullptr};
    std::atomic<OrvOnLaunch> launch{nullptr};
};

CallbackRegistry& Callbacks();

// What kind of host callback a thread is running, so that an export the
// host calls from inside one can refuse at once instead of taking a lock the
// thread may already hold or waiting for the thread itself.
enum HostCallKind : uintptr_t {
    // Raised on an engine thread, or under an engine lock: every export
    // that takes an engine lock or stops a thread refuses.
    kHostCallEngine = 1,
    // A status text on the host's own thread with no engine lock held: only
    // the exports that raise statuses themselves refuse (they would recurse).
    kHostCallStatus = 2,
};

// Marks the calling thread for the scope; nests.
class HostCallScope {
public:
    explicit HostCallScope(HostCallKind kind);
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

private:
    uintptr_t saved_;
};

// True when the calling thread is inside a host callback of one of `kinds`.
bool InHostCallback(uintptr_t kinds);

// Calls the status callback with the text on this thread, when registered.
// The caller holds no engine lock.
void ReportStatus(const wchar_t* text);
