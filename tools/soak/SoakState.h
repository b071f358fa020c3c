#pragma once
// What the soak's threads share: the stop flag, each driving thread's
// running call (for the watchdog), the counters of the summary, and what the
// host believes about the live reports (for the event watchdog).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

#include "SoakExports.h"

constexpr DWORD kStallMs = 5000;
// Posted to the thread that started the engine when controllers changed.
constexpr UINT kDeviceChangeMessage = WM_APP + 1;

// One driving thread's export call in progress.
struct CallSlot {
    const char* thread = "";
    std::atomic<DWORD> since{0};           // tick the call began (never 0), 0 between calls
    std::atomic<const char*> name{nullptr};
    std::atomic<bool> reported{false};
};

struct SoakState {
    SoakExports api;
    std::atomic<bool> stop{false};
    // The configuration and control threads run their calls only while `go`
    // is set and say when they have noticed it clear: they live from before
    // the first measurement of the host's figures to after the last, so that
    // their own stacks count in every figure alike.
    std::atomic<bool> go{false};
    std::atomic<int> idleThreads{0};

    CallSlot lifeSlot, configSlot, controlSlot;
    std::atomic<unsigned long> calls{0};
    // Calls whose result contradicts the documented one (an invalid call that
    // did not fail, Begin twice that succeeded, ...); each is printed.
    std::atomic<unsigned long> wrongResults{0};
    std::atomic<unsigned long> stalls{0};

    std::atomic<unsigned long> events{0};   // live-value callbacks
    std::atomic<unsigned long> notices{0};  // status, profile and page callbacks
    std::atomic<DWORD> lastEvent{0};

    // Live reports should flow while the engine is started, the host's main
    // window has been in front a while and no call of the control thread has
    // switched them off.
    std::atomic<bool> started{false};
    std::atomic<bool> reportsQuiet{false};
    std::atomic<DWORD> flowChanged{0};  // started or restarted: preview needs the watcher's next look
    std::atomic<DWORD> reportsBack{0};  // reports switched on again: the next pass delivers
    HWND hostWindow = nullptr;
    DWORD lifeThreadId = 0;

    // Waits while `go` is clear, counted once as idle; false on stop.
    bool Going(bool& idle) {
        while (!go.load()) {
            if (!idle) {
                idle = true;
                ++idleThreads;
            }
            if (stop.load()) return false;
            Sleep(10);
        }
        if (idle) {
            idle = false;
            --idleThreads;
        }
        return !stop.load();
    }

    void FlowChanged() { flowChanged.store(GetTickCount()); }

    void Wrong(const char* call, long got) {
        ++wrongResults;
        printf("soak: %s returned %ld, not its documented result\n", call, got);
        fflush(stdout);
    }
};

// Runs one export call in `slot`, so the watchdog sees how long it takes.
template <class Fn>
auto Timed(SoakState& s, CallSlot& slot, const char* name, Fn fn) -> decltype(fn()) {
    slot.name.store(name);
    slot.since.store(GetTickCount() | 1u);
    auto result = fn();
    slot.since.store(0);
    ++s.calls;
    return result;
}

// A thread's own random source.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}
    // 0..n-1
    int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    uint32_t Bits() { return engine_(); }

private:
    std::mt19937 engine_;
};
