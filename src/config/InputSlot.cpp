#include "config/InputSlot.h"

namespace {
constexpr int32_t kNone = -1;
constexpr int32_t kFirstButtonSlot = 32;
constexpr uint32_t kHighBits = 0xFFFF0000u;

int32_t AxisBase(uint32_t elementClass) {
    switch (elementClass) {
    case trigger::kAxisX: return 0;
    case trigger::kAxisY: return 2;
    case trigger::kAxisZ: return 4;
    case trigger::kAxisRx: return 6;
    case trigger::kAxisRy: return 8;
    case trigger::kAxisRz: return 10;
    case trigger::kSlider0: return 12;
    case trigger::kSlider1: return 14;
    default: return kNone;
    }
}

// Each hat answers to its own class and to two more classes of its family.
int32_t HatBase(uint32_t elementClass) {
    switch (elementClass) {
    case trigger::kHat0: case 0xC090u: case 0xC0A0u: return 16;
    case trigger::kHat1: case 0x40B0u: case 0x40C0u: return 20;
    case trigger::kHat2: case 0x40D0u: case 0x40E0u: return 24;
    case trigger::kHat3: case 0x40F0u: case 0x4100u: return 28;
    default: return kNone;
    }
}

int32_t HatOffset(uint32_t subIndex) {
    switch (subIndex) {
    case trigger::kUp: return 0;
    case trigger::kDown: return 1;
    case trigger::kLeft: return 2;
    case trigger::kRight: return 3;
    default: return kNone;  // diagonals name two slots
    }
}
}  // namespace

int32_t InputSlot(TriggerCode code) {
    const uint32_t elementClass = TriggerClass(code);
    const uint32_t subIndex = TriggerSubIndex(code);
    if (elementClass == 0) {
        // Buttons: n * 0x10000 and nothing else. Button 32 reaches the last
        // slot; the second family and anything above have none.
        if (subIndex != 0) return kNone;
        const uint32_t n = code >> trigger::kButtonShift;
        return n >= 1 && n <= 32 ? kFirstButtonSlot - 1 + static_cast<int32_t>(n) : kNone;
    }
    if (code & kHighBits) return kNone;  // a class code carries no button
    if (int32_t base = AxisBase(elementClass); base != kNone) {
        if (subIndex == 0 || subIndex == trigger::kPositive) return base;
        if (subIndex == trigger::kNegative) return base + 1;
        return kNone;
    }
    if (int32_t base = HatBase(elementClass); base != kNone) {
        int32_t offset = HatOffset(subIndex);
        return offset == kNone ? kNone : base + offset;
    }
    return kNone;
}
