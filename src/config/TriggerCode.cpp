#include "config/TriggerCode.h"

using namespace trigger;

bool IsAxisClass(uint32_t c) {
    switch (c) {
    case kAxisX: case kAxisY: case kAxisZ: case kAxisRx: case kAxisRy: case kAxisRz:
    case kSlider0: case kSlider1:
        return true;
    default:
        return false;
    }
}

bool IsPairClass(uint32_t c) { return c == kPair0 || c == kPair1; }

bool IsHatClass(uint32_t c) { return c == kHat0 || c == kHat1 || c == kHat2 || c == kHat3; }

bool IsKnownClass(uint32_t c) { return IsAxisClass(c) || IsPairClass(c) || IsHatClass(c); }
