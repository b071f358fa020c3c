#pragma once
#include <cstdint>

// A `TriggerCode` names one input element and, for axes, pairs and hats, one
// direction of it: sub-index in bits 0-3, element class in bits 4-15 (kept in
// place, so a class value has its sub-index bits clear), button number n in
// bits 16-20 (code n * 0x10000), a second button family n * 0x1000000 in bits
// 24-28.
using TriggerCode = uint32_t;

namespace trigger {

constexpr uint32_t kSubIndexMask = 0x0000000Fu;
constexpr uint32_t kClassMask = 0x0000FFF0u;
constexpr uint32_t kButtonMask = 0x001F0000u;
constexpr uint32_t kButtonShift = 16;
constexpr uint32_t kSecondButtonMask = 0x1F000000u;
constexpr uint32_t kSecondButtonShift = 24;

// Element classes.
constexpr uint32_t kAxisX = 0xC010u;
constexpr uint32_t kAxisY = 0xC020u;
constexpr uint32_t kAxisZ = 0x4030u;
constexpr uint32_t kAxisRx = 0xC040u;
constexpr uint32_t kAxisRy = 0xC050u;
constexpr uint32_t kAxisRz = 0x4060u;
constexpr uint32_t kSlider0 = 0xC070u;
constexpr uint32_t kSlider1 = 0xC080u;
constexpr uint32_t kPair0 = 0xD210u;
constexpr uint32_t kPair1 = 0xD220u;
constexpr uint32_t kHat0 = 0xD240u;
constexpr uint32_t kHat1 = 0x6250u;
constexpr uint32_t kHat2 = 0x6260u;
constexpr uint32_t kHat3 = 0x6270u;
// Each hat's family: two more classes that name the same hat's input slots
// when remapping. No element of the trigger table has them.
constexpr uint32_t kHat0Alias1 = 0xC090u, kHat0Alias2 = 0xC0A0u;
constexpr uint32_t kHat1Alias1 = 0x40B0u, kHat1Alias2 = 0x40C0u;
constexpr uint32_t kHat2Alias1 = 0x40D0u, kHat2Alias2 = 0x40E0u;
constexpr uint32_t kHat3Alias1 = 0x40F0u, kHat3Alias2 = 0x4100u;

// Sub-indices: axis halves, then directions clockwise from up.
constexpr uint32_t kPositive = 1;
constexpr uint32_t kNegative = 2;
constexpr uint32_t kUp = 3;
constexpr uint32_t kUpRight = 4;
constexpr uint32_t kRight = 5;
constexpr uint32_t kDownRight = 6;
constexpr uint32_t kDown = 7;
constexpr uint32_t kDownLeft = 8;
constexpr uint32_t kLeft = 9;
constexpr uint32_t kUpLeft = 10;

}  // namespace trigger

constexpr uint32_t TriggerSubIndex(TriggerCode code) { return code & trigger::kSubIndexMask; }
constexpr uint32_t TriggerClass(TriggerCode code) { return code & trigger::kClassMask; }
// The button field in place (n * 0x10000), comparable with button codes.
constexpr uint32_t TriggerButtonField(TriggerCode code) { return code & trigger::kButtonMask; }
constexpr uint32_t TriggerButtonNumber(TriggerCode code) {
    return (code & trigger::kButtonMask) >> trigger::kButtonShift;
}
constexpr uint32_t TriggerSecondButtonNumber(TriggerCode code) {
    return (code & trigger::kSecondButtonMask) >> trigger::kSecondButtonShift;
}
// The code of button n of the first family; only the five field bits count.
constexpr TriggerCode ButtonCode(uint32_t n) { return (n << trigger::kButtonShift) & trigger::kButtonMask; }

// Class tests on the class bits alone (the sub-index is not checked).
bool IsAxisClass(uint32_t elementClass);   // the six axes and two sliders
bool IsPairClass(uint32_t elementClass);
bool IsHatClass(uint32_t elementClass);
bool IsKnownClass(uint32_t elementClass);  // one of the fourteen classes
