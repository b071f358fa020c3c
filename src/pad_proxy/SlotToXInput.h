#pragma once
#include <windows.h>
#include <xinput.h>

#include <cstdint>

#include "padmap/PadMap.h"

// Translation of a virtual pad slot into the state a game reads.

// Slot bit n (joystick button n + 1) to XInput button; bits 11 to 15 carry none.
extern const uint16_t kButtonTable[16];
// Bits of hat byte 0 (up, down, left, right) to the direction-pad buttons.
extern const uint16_t kHatTable[4];

// -1000..1000 onto the XInput stick range, truncated toward zero.
int16_t Scale(int32_t v);
// 0..1000 onto 0..255, truncated.
uint8_t ScaleTrigger(int32_t v);
uint16_t XInputButtons(uint32_t buttons, uint8_t hat0);
// The section counts down as positive, XInput counts up: the Y axes flip.
void ToXInputState(const PadSlot& slot, XINPUT_STATE* state);
// What a failed capabilities query reports: a standard wired gamepad.
void StandardCapabilities(XINPUT_CAPABILITIES* caps);
