#pragma once
#include <cstdint>

// Values the input events carry, shared by the joystick input that raises
// them and the mapping engine that evaluates them.

// One byte per button in OnButton.
enum ButtonState : uint8_t {
    kButtonIdle = 0,
    kButtonReleased = 1,  // released in this poll
    kButtonPressed = 2,   // pressed in this poll
    kButtonHeld = 3,
};

// Direction bits of one hat in OnPov; a diagonal sets two of them.
namespace hatdir {
constexpr uint32_t kUp = 1u << 0;
constexpr uint32_t kDown = 1u << 1;
constexpr uint32_t kLeft = 1u << 2;
constexpr uint32_t kRight = 1u << 3;
}  // namespace hatdir
