#pragma once
#include <cstdint>

class ElementTrigger;

// Press state of one element for one group of joysticks.
struct PadState {
    uint8_t active = 0;
    int32_t source = -1;        // joystick ID of the activating press
    uint8_t pressEdge = 0;      // this evaluation is a press
    uint8_t releaseEdge = 0;    // this evaluation is a release
    uint8_t heldAsModifier = 0;
    int16_t cycleA = 0;         // press cycle position
    int16_t cycleB = 0;         // hold cycle position
    int32_t value = 0;
    int32_t x = 0, y = 0;       // pairs only
    int32_t page = -1;          // -1 before arming
    // Page specials of this element that moved the others and have not
    // ended yet (each function keeps its own step and return page).
    uint8_t pageSwitched = 0;
    // Copy taken before a page change.
    struct Saved {
        uint8_t active = 0;
        int32_t source = -1;
        uint8_t pressEdge = 0;
        uint8_t releaseEdge = 0;
        int32_t value = 0;
        int32_t x = 0, y = 0;
    } saved;
    ElementTrigger* owner = nullptr;

    void Reset() {
        ElementTrigger* keep = owner;
        *this = PadState{};
        owner = keep;
    }
};
