// A virtual pad slot as the game reads it.
#include <gtest/gtest.h>

#include <cstring>

#include "pad_proxy/SlotToXInput.h"

TEST(SlotToXInput, ScaleMapsTheStickRangeTruncatingTowardZero) {
    struct Row { int32_t v; int16_t expected; };
    const Row rows[] = {{0, 0},          {1000, 32767},     {-1000, -32768}, {500, 16383},
                        {-500, -16384},  {1, 32},           {-1, -32},       {999, 32734},
                        {-999, -32735},  {30, 983},         {-30, -983},
                        // outside the slot's range: held at the ends, never wrapped
                        {1001, 32767},   {32767, 32767},    {-32768, -32768}, {-2000, -32768}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        EXPECT_EQ(r.expected, Scale(r.v));
    }
}

TEST(SlotToXInput, TriggerScale) {
    struct Row { int32_t v; uint8_t expected; };
    const Row rows[] = {{0, 0}, {4, 1}, {3, 0}, {500, 127}, {1000, 255}, {999, 254}, {-5, 0}, {32767, 255}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        EXPECT_EQ(r.expected, ScaleTrigger(r.v));
    }
}

TEST(SlotToXInput, ButtonsAndHatOfSlotToXInputButtons) {
    struct Row { uint32_t buttons; uint8_t hat0; uint16_t expected; };
    const Row rows[] = {
        {1u << 0, 0, 0x1000},  {1u << 1, 0, 0x2000},  {1u << 2, 0, 0x4000},  {1u << 3, 0, 0x8000},
        {1u << 4, 0, 0x0100},  {1u << 5, 0, 0x0200},  {1u << 6, 0, 0x0020},  {1u << 7, 0, 0x0010},
        {1u << 8, 0, 0x0040},  {1u << 9, 0, 0x0080},  {1u << 10, 0, 0x0400},
        {0xFFFFF800u, 0, 0},   // bits 11 to 31 carry nothing
        {0x7FF, 0, 0xF7F0},    // all eleven buttons, no d-pad
        {0, 1, 0x0001},        {0, 2, 0x0002},        {0, 4, 0x0004},        {0, 8, 0x0008},
        {0, 9, 0x0009},        // up and right
        {0, 0xF0, 0},          // upper bits of the hat byte carry nothing
        {1u << 0, 6, 0x1006},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.buttons << " hat " << int(r.hat0));
        EXPECT_EQ(r.expected, XInputButtons(r.buttons, r.hat0));
    }
}

TEST(SlotToXInput, SlotToStateFlipsTheYAxesAndLooksOnlyAtHatZero) {
    PadSlot slot{};
    slot.packet = 77;
    slot.thumbLX = -1000;
    slot.thumbLY = 500;    // half down
    slot.thumbRX = 1000;
    slot.thumbRY = -1000;  // fully up
    slot.triggerL = 1000;
    slot.triggerR = 4;
    slot.hats[0] = 9;
    slot.hats[1] = 2;
    slot.hats[2] = 4;
    slot.buttons = (1u << 0) | (1u << 10) | (1u << 11);
    XINPUT_STATE state;
    std::memset(&state, 0xCC, sizeof(state));
    ToXInputState(slot, &state);
    EXPECT_EQ(77u, state.dwPacketNumber);
    EXPECT_EQ(-32768, state.Gamepad.sThumbLX);
    EXPECT_EQ(-16384, state.Gamepad.sThumbLY);
    EXPECT_EQ(32767, state.Gamepad.sThumbRX);
    EXPECT_EQ(32767, state.Gamepad.sThumbRY);
    EXPECT_EQ(255, state.Gamepad.bLeftTrigger);
    EXPECT_EQ(1, state.Gamepad.bRightTrigger);
    EXPECT_EQ(0x1000 | 0x0400 | 0x0001 | 0x0008, state.Gamepad.wButtons);
}

TEST(SlotToXInput, ExtremeYValuesFlipWithoutOverflow) {
    PadSlot slot{};
    slot.thumbLY = -32768;  // negated it is 32768, beyond int16
    slot.thumbRY = 32767;
    XINPUT_STATE state{};
    ToXInputState(slot, &state);
    EXPECT_EQ(32767, state.Gamepad.sThumbLY);
    EXPECT_EQ(-32768, state.Gamepad.sThumbRY);
}

TEST(SlotToXInput, StandardCapabilitiesImage) {
    XINPUT_CAPABILITIES caps;
    std::memset(&caps, 0xAA, sizeof(caps));
    StandardCapabilities(&caps);
    const uint8_t expected[20] = {0x01, 0x01, 0x00, 0x00, 0xFF, 0xF7, 0xFF, 0xFF, 0xC0, 0xFF,
                                  0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xFF, 0x00, 0xFF, 0x00};
    ASSERT_EQ(20u, sizeof(caps));
    EXPECT_EQ(0, std::memcmp(expected, &caps, sizeof(caps)));
}
