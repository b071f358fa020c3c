#pragma once
#include <cstdint>

struct Function;

// Runtime state of one function bound to an element on a page. Its address
// is the owner of the key or mouse action it starts, so each bound function
// has at most one action at a time.
struct BoundFunction {
    explicit BoundFunction(Function* f) : function(f) {}

    uint8_t active = 0;
    uint8_t started = 0;
    uint8_t delayPending = 0;
    uint8_t latched = 0;
    uint8_t unlatchPending = 0;
    int32_t source = -1;
    uint32_t delayElapsed = 0;
    uint32_t holdElapsed = 0;
    int16_t step = -1;        // the step it wants to output
    int16_t outputStep = -1;  // the step whose output was last started
    int32_t lastValue = 0;
    uint8_t delayTiming = 0;
    uint8_t holdTiming1 = 0, holdTiming2 = 0;
    uint8_t modifier1Held = 0, modifier2Held = 0;
    int16_t cycleAStep = 0;
    int16_t cycleAFirst = -1, cycleALast = -1;
    int16_t cycleBStep = 0;
    int16_t cycleBFirst = -1, cycleBLast = -1;
    // Kept per function, so that two special functions of one element
    // each fire and end their own.
    int16_t specialStep = -1;       // the step whose special action runs
    int32_t pageBeforeSwitch = -1;  // where its page special returns to
    int32_t specialJoy = -1;        // the joystick its special acted for
    Function* function;  // not owned
};
