#pragma once
#include <cstdint>

constexpr int kChordSlots = 4;
constexpr int kMouseButtons = 5;  // 0 left, 1 middle, 2 right, 3 X1, 4 X2

// One queued key or mouse action. Plain data: the queue copies and compacts
// these in place, so the tick never allocates.
struct OutputAction {
    const void* owner = nullptr;  // identity only, never dereferenced
    bool isKey = false;
    uint8_t keys[kChordSlots] = {};  // 0 = empty slot
    int32_t speedY = 0, speedX = 0;  // 1/33000 pixel per ms
    int32_t absY = -1, absX = -1;    // screen pixels, -1 = none
    int32_t hWheel = 0, vWheel = 0;
    bool buttons[kMouseButtons] = {};
    uint32_t elapsedMs = 0;     // since the last phase change
    uint32_t delayMs = 0;       // repeat delay and delayed-stop delay
    uint32_t halfPeriodMs = 0;  // creation period / 2
    bool repeatArmed = false;
    bool repeat = false, toggle = false, tap = false;
    int32_t duty = -1;  // -1 = off, else on-time in thousandths of the period
    bool confine = false, centre = false;
    bool started = false;
    bool down = false;
    bool moved = false, tapMoveDone = false;
    bool refreshPending = false, refreshApplied = false;
    uint8_t nextKeys[kChordSlots] = {};
    bool nextButtons[kMouseButtons] = {};
    bool nextRepeat = false, nextToggle = false, nextConfine = false, nextCentre = false, nextTap = false;
    int32_t nextDuty = -1;
    bool stopRequested = false, stopDelayed = false, stopDone = false;
    // Time since the stop request. Counted apart from elapsedMs, which the
    // periodic modes keep winding back, so a delayed stop always ends.
    uint32_t stopElapsedMs = 0;
};
