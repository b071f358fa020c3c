#pragma once
#include <cstdint>

#include "config/TriggerCode.h"

// The joystick input slot (0 to 63) an element code reads, or -1 for codes
// that name no single slot (pair classes, diagonals, the second button
// family, 0).
int32_t InputSlot(TriggerCode code);
