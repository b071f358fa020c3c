#pragma once
#include <atomic>

#include "SoakHelpers.h"
#include "SoakState.h"

// The watchdog: a call running for over 5 s, a silence of the live reports
// for over 5 s while they should flow, or a game that stopped counting.
struct Watchdog {
    Watchdog(SoakState& state, Helpers& programs, DWORD startTick) : soak(state), helpers(programs), epoch(startTick) {}

    std::atomic<bool> stop{false};
    unsigned long eventStalls = 0, gameStalls = 0;
    DWORD flowMs = 0;  // how long live reports were expected

    // Until `stop`; a call that has not returned for a minute ends the
    // process, since nothing more can be learnt.
    void Run();

private:
    void Log(const char* text) const;

    SoakState& soak;
    Helpers& helpers;
    DWORD epoch;
};

