#include "pad_proxy/SlotToXInput.h"

#include <cstring>

const uint16_t kButtonTable[16] = {
    XINPUT_GAMEPAD_A,          XINPUT_GAMEPAD_B,           XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,          XINPUT_GAMEPAD_LEFT_SHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER,
    XINPUT_GAMEPAD_BACK,       XINPUT_GAMEPAD_START,       XINPUT_GAMEPAD_LEFT_THUMB,
    XINPUT_GAMEPAD_RIGHT_THUMB, 0x0400 /* guide */,        0, 0, 0, 0, 0};

const uint16_t kHatTable[4] = {XINPUT_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_DOWN,
                               XINPUT_GAMEPAD_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_RIGHT};

int16_t Scale(int32_t v) {
    int32_t s = v >= 0 ? v * 32767 / 1000 : v * 32768 / 1000;
    // A slot outside -1000..1000 must not wrap into the opposite direction.
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    return static_cast<int16_t>(s);
}

uint8_t ScaleTrigger(int32_t v) {
    int32_t s = v * 255 / 1000;
    if (s < 0) s = 0;
    if (s > 255) s = 255;
    return static_cast<uint8_t>(s);
}

uint16_t XInputButtons(uint32_t buttons, uint8_t hat0) {
    uint16_t out = 0;
    // Only the set bits are visited: a pad at rest costs nothing here.
    for (uint32_t b = buttons & 0xFFFFu; b; b &= b - 1) out |= kButtonTable[__builtin_ctz(b)];
    for (uint32_t h = hat0 & 0xFu; h; h &= h - 1) out |= kHatTable[__builtin_ctz(h)];
    return out;
}

void ToXInputState(const PadSlot& slot, XINPUT_STATE* state) {
    state->dwPacketNumber = slot.packet;
    state->Gamepad.wButtons = XInputButtons(slot.buttons, slot.hats[0]);
    state->Gamepad.bLeftTrigger = ScaleTrigger(slot.triggerL);
    state->Gamepad.bRightTrigger = ScaleTrigger(slot.triggerR);
    state->Gamepad.sThumbLX = Scale(slot.thumbLX);
    state->Gamepad.sThumbLY = Scale(-static_cast<int32_t>(slot.thumbLY));
    state->Gamepad.sThumbRX = Scale(slot.thumbRX);
    state->Gamepad.sThumbRY = Scale(-static_cast<int32_t>(slot.thumbRY));
}

void StandardCapabilities(XINPUT_CAPABILITIES* caps) {
    std::memset(caps, 0, sizeof(*caps));
    caps->Type = XINPUT_DEVTYPE_GAMEPAD;
    caps->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    caps->Flags = 0;
    caps->Gamepad.wButtons = 0xF7FF;
    caps->Gamepad.bLeftTrigger = 0xFF;
    caps->Gamepad.bRightTrigger = 0xFF;
    caps->Gamepad.sThumbLX = static_cast<SHORT>(0xFFC0);
    caps->Gamepad.sThumbLY = static_cast<SHORT>(0xFFC0);
    caps->Gamepad.sThumbRX = static_cast<SHORT>(0xFFC0);
    caps->Gamepad.sThumbRY = static_cast<SHORT>(0xFFC0);
    caps->Vibration.wLeftMotorSpeed = 0x00FF;
    caps->Vibration.wRightMotorSpeed = 0x00FF;
}
