#pragma once
#include <atomic>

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

// Calls the status callback with the text on this thread, when registered.
void ReportStatus(const wchar_t* text);
