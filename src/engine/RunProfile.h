#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "config/Records.h"
#include "engine/ElementTrigger.h"
#include "engine/EngineHost.h"
#include "frame/BaseLocker.h"
#include "frame/EngineEventSink.h"
#include "frame/ImplThread.h"
#include "padmap/OrvRunMap.h"

// The mapping engine: the trigger table of input elements, the evaluation of
// input events against the bound profile, profile and page activation and
// the 100 ms engine thread that advances delay and hold timers. The thread
// sleeps while no function is active; the event that makes one active wakes
// it, and its first tick comes one period after that event.
//
// Lock discipline: the engine lock is held for every event entry, every
// activation operation and the whole of each tick, element visits included.
// It is the only lock the elements need: cross-element calls (page switches,
// element presses, modifier changes) happen on the one thread that holds it,
// so no two threads can ever wait for each other's elements.
class RunProfile : public EngineEventSink {
public:
    using Clock = DWORD(WINAPI*)();
    static constexpr uint32_t kEnginePeriodMs = 100;
    // The class lists, in trigger-table order: six axes, two sliders, two
    // pairs, four hats, then the buttons.
    enum ClassListIndex : int {
        kListX, kListY, kListZ, kListRx, kListRy, kListRz, kListSlider0, kListSlider1,
        kListPair0, kListPair1, kListHat0, kListHat1, kListHat2, kListHat3,
        kButtonList,
        kClassCount
    };
    static constexpr int kButtonEvaluated = 32;

    explicit RunProfile(EngineHost* owner);
    ~RunProfile();
    RunProfile(const RunProfile&) = delete;
    RunProfile& operator=(const RunProfile&) = delete;

    // The pad map first, then the engine thread. True when both run; a map
    // whose thread could not start is closed again.
    bool Start();
    // The pad map is closed first, then the engine thread stopped (outside
    // the engine lock, which its handlers take).
    void Stop();
    bool IsRunning() const { return running; }
    bool IsArmed() const { return armed; }
    // An element made a function active (engine lock held): a sleeping
    // engine thread looks whether it has timers to run again.
    void NoteActivated() { activatedAsleep = true; }

    // The engine's on/off switch as seen by the games: all four slots.
    void SetPadsDisabled(bool disabled);

    // Profile activation (host threads, under OrvMain's lock).
    bool Load(Profile* p);
    void Rearm();
    void ReleaseAll();
    void Disarm();

    // The engine thread's handler; a caller may drive it by hand.
    void OnTimer();

    // Event entries (the joystick pump thread).
    void OnXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz);
    void OnPair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0,
                int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1, int32_t length1);
    void OnSliderTrigger(int32_t joyId, int32_t s0, int32_t s1);
    void OnPov(int32_t joyId, uint32_t dirs0, uint32_t dirs1, uint32_t dirs2, uint32_t dirs3,
               int32_t value0, int32_t value1, int32_t value2, int32_t value3);
    void OnButton(int32_t joyId, uint32_t pressedMask, const uint8_t* states, const int32_t* values);

    // Called by elements while they evaluate (engine lock held). A call
    // that finds its element busy is deferred until that element is free.
    void SwitchPage(int32_t joyId, int32_t page, ElementTrigger* except);
    void PressElement(int32_t joyId, uint32_t code, int32_t state, int32_t value);
    void SetModifierHeld(ElementTrigger& e, int32_t joyId, uint32_t code, bool held);
    // Delivers the deferred calls whose element is free; elements call it
    // when their outermost operation ends.
    void DeliverDeferred() {
        if (!deferred.empty() && !delivering) DeliverPending();
    }
    EngineHost& Host() { return *owner; }
    // Everything is being let go (ReleaseAll, Disarm): a page switch that
    // an ending special makes presses nothing on the page it returns to.
    bool Releasing() const { return releasing; }
    // The page switches set off from outside since the engine was last
    // entered are many: a switch presses no held element again, which ends
    // a chain of switches that answer each other (each press would switch
    // once more) while the pages themselves still move.
    bool SwitchesSpent() const { return entrySwitches > kMaxSwitchesPerEntry; }
    Profile* BoundProfile() const { return profile; }

    // The table, for inspection.
    const std::vector<std::unique_ptr<ElementTrigger>>& Elements() const { return elements; }
    const std::vector<ElementTrigger*>& ClassList(int i) const { return classLists[i]; }
    ElementTrigger* Find(uint32_t code) const;

    // The millisecond clock of the ticks; timeGetTime by default.
    void SetClock(Clock c) { clock = c ? c : &timeGetTime; }

    OrvRunMap padMap;

    // EngineEventSink: OrvMain's road for the input events.
    void EngineXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry,
                      int32_t rz) override {
        OnXYZRot(joyId, x, y, z, rx, ry, rz);
    }
    void EnginePair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0,
                    int32_t length0, int32_t angle1, int32_t length1) override {
        OnPair(joyId, x0, y0, x1, y1, angle0, 0, length0, angle1, 0, length1);
    }
    void EngineSliderTrigger(int32_t joyId, int32_t s0, int32_t s1) override { OnSliderTrigger(joyId, s0, s1); }
    void EnginePov(int32_t joyId, int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t v0, int32_t v1,
                   int32_t v2, int32_t v3) override {
        OnPov(joyId, static_cast<uint32_t>(d0), static_cast<uint32_t>(d1), static_cast<uint32_t>(d2),
              static_cast<uint32_t>(d3), v0, v1, v2, v3);
    }
    void EngineButton(int32_t joyId, uint32_t heldMask, const uint8_t* states, const int32_t* presses) override {
        OnButton(joyId, heldMask, states, presses);
    }

private:
    friend class ImplThread<RunProfile>;
    // Woken only to start ticking again (or to stop): the tick is a period away.
    void OnThreadEvent() {}
    void OnThreadPeriod() { OnTimer(); }
    uint32_t ThreadWaitMs();
    // Whether a tick would visit an active function (lock held).
    bool AnyTicking() const;
    // After an operation that may have made a function active (lock held):
    // a sleeping worker ticks again, its first tick a period from now.
    void WakeIfTicking();
    // Every event entry wakes the worker on its way out, under the lock.
    struct WakeOnExit {
        RunProfile& engine;
        ~WakeOnExit() { engine.WakeIfTicking(); }
    };

    // A cross-element call that waits for its element.
    struct Deferred {
        enum Kind : uint8_t { kButton, kPage, kModifier } kind;
        ElementTrigger* target;
        int32_t joyId;
        int32_t a;  // button state, page, or modifier code
        int32_t b;  // button value, or held
    };
    // Room for every element's calls at once; beyond it the queue grows,
    // outside the steady path.
    static constexpr size_t kDeferredReserve = 256;
    // Calls that keep calling each other (special presses and page switches
    // that answer each other) end here rather than running for ever.
    static constexpr int kMaxDeliveries = 512;
    // A profile's own chain of switches is a handful per event; held buttons
    // that switch back and forth grow it exponentially.
    static constexpr uint32_t kMaxSwitchesPerEntry = 64;

    // The engine lock, taken for one entry from outside (an event, a tick,
    // an activation): the switches it sets off are counted afresh.
    class EntryLock {
    public:
        explicit EntryLock(RunProfile& e) : guard_(e.lock) { e.entrySwitches = 0; }

    private:
        LockGuard guard_;
    };

    void Add(uint32_t code, int list);
    void DeliverPending();
    int32_t SelectStartPages();
    void RegisterModifiers(int page, const Function& f, ElementTrigger& e);
    void DisarmLocked();
    void Tick();
    bool Processing() const { return running && armed; }
    // Whether a function of stick `stick` (0 left, 1 right; its axes or
    // its pair directions) is active for joyId.
    bool StickActive(int stick, int32_t joyId) const;
    // Whether a function of the stick's pair sits on a page that reads the
    // stick as a pair for joyId.
    bool ReadAsPair(int stick, int32_t joyId) const;
    void WriteSticks(int32_t joyId, bool pairEvent, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The page filter of the stick elements: whether pair `pair` of the
    // element's page for joyId is off (axes) or on (pairs).
    static bool PairOff(const Page& page, int pair) { return page.pairMode[pair] == ::PairOff; }

    EngineHost* owner;
    Profile* profile = nullptr;
    ImplThread<RunProfile> worker;
    // The engine lock: guards `profile`, `running`, `armed`, `lastTick`, the
    // map writes and every element with its bindings and pad states. Second
    // in the lock order, after OrvMain's lock; the output's lock follows.
    BaseLocker lock;
    volatile bool running = false;
    volatile bool armed = false;
    uint32_t lastTick = 0;
    Clock clock = &timeGetTime;
    std::vector<std::unique_ptr<ElementTrigger>> elements;
    std::vector<ElementTrigger*> classLists[kClassCount];
    std::vector<Deferred> deferred;
    // The page each pad group was last sent to (see EngineHost), for the
    // host's state queries.
    Page* groupPage[ElementTrigger::kGroups] = {};
    bool delivering = false;
    bool releasing = false;
    // Guarded by the engine lock: the worker waits without a period, and
    // whether its next wait is what is left of a period begun by a wake.
    bool workerSleeps = false;
    bool workerResumed = false;
    // A function was made active since the worker's last wait began.
    bool activatedAsleep = false;
    uint32_t entrySwitches = 0;
};
