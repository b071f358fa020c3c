#pragma once
#include <cstdint>
#include <string>

#include "frame/IdleGrid.h"
#include "frame/ImplThread.h"

// Decouples the engine's fast producers from the host: posts overwrite a
// fixed set of slots, and the report thread hands what changed to the host
// callbacks at most once per slot every 100 ms, holding `lock` meanwhile.
// With nothing pending the thread sleeps until a post wakes it.
class OrvReport {
public:
    static constexpr uint32_t kPeriodMs = 100;
    static constexpr int kSlots = 4;
    static constexpr int kXYZRotValues = 13;
    static constexpr int kPairValues = 11;
    static constexpr int kSliderTriggerValues = 5;
    static constexpr int kPovValues = 9;
    static constexpr int kButtons = 32;
    static constexpr int kMaxKeys = 256;
    static constexpr int kMaxMouseButtons = 5;

    OrvReport();
    virtual ~OrvReport();
    OrvReport(const OrvReport&) = delete;
    OrvReport& operator=(const OrvReport&) = delete;

    // Producers. `index` selects the slot of its kind (0..3; others are ignored).
    virtual void PostXYZRot(int32_t index, const int32_t* values13);
    virtual void PostPair(int32_t index, const int32_t* values11);
    virtual void PostSliderTrigger(int32_t index, const int32_t* values5);
    virtual void PostPov(int32_t index, const int32_t* values9);
    virtual void PostButton(int32_t index, int32_t joyId, uint32_t mask, const uint8_t* states32,
                            const int32_t* values32);
    // `motion`: speedX, speedY, hWheel, vWheel, absX, absY.
    virtual void PostAction(const std::wstring& profileName, const std::wstring& pageName, const uint8_t* keys,
                            int32_t keyCount, const int32_t* motion6, const uint8_t* buttons, int32_t buttonCount);
    virtual void PostLaunch(const std::wstring& profileName, const std::wstring& pageName,
                            const std::wstring& program);

    // One delivery pass: every pending slot to its host callback.
    virtual void Deliver();

    // Every slot at rest, both flags clear, started false; `enabled` stays.
    // Nothing is delivered.
    void Clear();
    // The same, only after a StartThread that MarkStarted recorded; whether
    // it was.
    bool ClearIfStarted();
    // Begin records that it started the thread; a second Begin sees it.
    void MarkStarted();
    bool IsStarted();
    // Whether producers' values are stored; true when `on` changed it.
    bool SetEnabled(bool on);
    bool IsEnabled();
    // Takes `lock`: every active slot gets its rest values for one delivery,
    // which follows at once.
    bool Neutralize();

    bool StartThread();
    void StopThread();
    bool ThreadRuns() const { return thread.IsRunning(); }

private:
    friend class ImplThread<OrvReport>;
    // The tests wait under `lock` for what the callbacks recorded.
    friend struct OrvReportTestAccess;
    void ClearLocked();

    // Guards every field below and the slots. Last in the lock order: taken
    // after OrvMain's and the output reporter's locks, and held while the
    // host callbacks run.
    BaseLocker lock;
    bool started = false;  // Begin started the thread; cleared by Clear
    bool enabled = false;  // producers' values are stored; Clear leaves it

    // Woken by Neutralize (delivers at once) or by a post to a sleeping
    // thread (delivers at once when a period has gone by since the last pass).
    void OnThreadEvent();
    void OnThreadPeriod() { Deliver(); }
    uint32_t ThreadWaitMs();
    bool AnyPending() const;
    // A post stored something to deliver (lock held).
    void Posted() {
        if (grid.Woken()) thread.Wake();
    }

    struct Flags {
        bool active = false;   // holds reported values that are not at rest
        bool pending = false;  // to be delivered at the next pass
    };
    template <int N>
    struct Values : Flags {
        int32_t v[N] = {};
    };
    struct ButtonSlot : Flags {
        int32_t joyId = 0;
        uint32_t mask = 0;
        uint8_t states[kButtons] = {};
        int32_t values[kButtons] = {};
    };
    struct ActionRecord : Flags {
        std::wstring profileName;
        std::wstring pageName;
        uint8_t keys[kMaxKeys] = {};
        int32_t keyCount = 0;
        int32_t motion[6] = {0, 0, 0, 0, -1, -1};
        uint8_t buttons[kMaxMouseButtons] = {};
        int32_t buttonCount = 0;
    };
    struct LaunchRecord : Flags {
        std::wstring profileName;
        std::wstring pageName;
        std::wstring program;
    };

    // Rest values, delivered once more.
    static void Rest(Flags& f) { f.active = false; f.pending = true; }
    template <int N>
    void Post(Values<N>* slots, int32_t index, const int32_t* values);
    template <int N>
    static void SetRest(Values<N>& s) { s = Values<N>{}; }
    static void SetRest(ButtonSlot& s);
    static void SetRest(ActionRecord& r);
    static void SetRest(LaunchRecord& r);

    ImplThread<OrvReport> thread;
    Values<kXYZRotValues> xyzRot[kSlots];
    Values<kPairValues> pair[kSlots];
    Values<kSliderTriggerValues> sliderTrigger[kSlots];
    Values<kPovValues> pov[kSlots];
    ButtonSlot button[kSlots];
    ActionRecord action;
    LaunchRecord launch;
    IdleGrid grid{kPeriodMs};
    bool urgent = false;  // Neutralize's delivery is due at once
};
