#pragma once
#include "frame/BaseLocker.h"
#include "frame/ImplThread.h"
#include "padmap/OrvRunMap.h"

class OrvMain;

// The mapping engine's holder as far as the runtime's start and stop go: it
// owns the pad map writer and the engine thread. Profile binding, event
// evaluation and the thread's timers come with the mapping engine itself.
class RunProfile {
public:
    static constexpr uint32_t kEnginePeriodMs = 100;

    explicit RunProfile(OrvMain* owner);
    ~RunProfile();
    RunProfile(const RunProfile&) = delete;
    RunProfile& operator=(const RunProfile&) = delete;

    // The pad map first, then the engine thread. True when both run; a map
    // whose thread could not start is closed again.
    bool Start();
    // The pad map is closed first, then the engine thread stopped (outside
    // the engine lock, which its handlers will take).
    void Stop();
    bool IsRunning() const { return running; }

    // The engine's on/off switch as seen by the games: all four slots.
    void SetPadsDisabled(bool disabled);

    OrvMain* owner;
    OrvRunMap padMap;

private:
    friend class ImplThread<RunProfile>;
    void OnThreadEvent() {}
    void OnThreadPeriod() {}

    ImplThread<RunProfile> worker;
    // The engine lock: guards `running` and every write to padMap's slots.
    // Second in the lock order, after OrvMain's lock.
    BaseLocker lock;
    volatile bool running = false;
};
