#pragma once
#include <cstdint>

struct Page;
struct Profile;

// The sound types of PlayProfileSound, one per sound of the profile (the
// switch sound plays its first image); any other type stops playback.
enum ProfileSoundType : int {
    kSwitchSound = 2,   // the profile was switched to by process binding
    kStepSound = 3,     // a function started an output step
    kCycleSound = 4,    // a function entered a hold-cycle step
    kSpecialSound = 5,  // a special action fired or ended
};

// What the mapping engine asks of its owner: the output actions of bound
// functions (owned by their BoundFunction), the profile sounds, program
// launching and the page notice. OrvMain implements it; every call comes
// from inside the engine's locks, so none of them may take OrvMain's lock.
class EngineHost {
public:
    virtual bool PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap,
                          int32_t duty, uint32_t delayMs, uint32_t periodMs) = 0;
    virtual bool PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5],
                           int32_t absX, int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat,
                           bool toggle, bool tap, int32_t duty, bool confine, bool centre,
                           uint32_t delayMs, uint32_t periodMs) = 0;
    virtual bool StopAction(const void* owner, bool delayed) = 0;
    // Whether the output still runs an action of that owner that was not
    // asked to stop. The output gives up every action when its mode changes
    // (preview on or off); a latched function asks this before it counts a
    // press as the end of its latch.
    virtual bool HasAction(const void* owner) { return owner != nullptr; }
    virtual bool PlayProfileSound(int type) = 0;
    virtual bool LaunchProgram(uint32_t launchCode) = 0;
    virtual void NotifyPage(Profile* profile, Page* page) = 0;
    // The page each pad group is on, after every start-page choice and page
    // switch: [0] the shared group (ID -1 and every pad without a page of
    // its own), [1..4] pads 0..3 with a page of their own, null otherwise.
    virtual void NotifyGroupPages(Profile* /*profile*/, Page* const (& /*pages*/)[5]) {}

protected:
    ~EngineHost() = default;
};
