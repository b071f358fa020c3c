#pragma once

// Input slots of one joystick, 0 to 1000 each: what the poll fills and what
// remapping and the element codes name by number.
namespace slot {
constexpr int kCount = 64;
constexpr int kAxisCount = 8;    // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1: halves 2k (+), 2k+1 (-)
constexpr int kFirstHat = 16;    // 16 + 4h + d: d 0 up, 1 down, 2 left, 3 right
constexpr int kHatCount = 4;
constexpr int kHatDirections = 4;
constexpr int kFirstButton = 32;  // 32 + j
constexpr int kButtonCount = 32;
constexpr int kDefaultPair0X = 0, kDefaultPair0Y = 2, kDefaultPair1X = 8;
}  // namespace slot
