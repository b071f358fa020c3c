#include "config/InputSlot.h"

#include "input/SlotLayout.h"

namespace {
constexpr int32_t kNone = -1;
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

// Each hat answers to its own class and to the two aliases of its family.
int32_t HatOf(uint32_t elementClass) {
    switch (elementClass) {
    case trigger::kHat0: case trigger::kHat0Alias1: case trigger::kHat0Alias2: return 0;
    case trigger::kHat1: case trigger::kHat1Alias1: case trigger::kHat1Alias2: return 1;
    case trigger::kHat2: case trigger::kHat2Alias1: case trigger::kHat2Alias2: return 2;
    case trigger::kHat3: case trigger::kHat3Alias1: case trigger::kHat3Alias2: return 3;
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
        return n >= 1 && n <= slot::kButtonCount ? slot::kFirstButton - 1 + static_cast<int32_t>(n) : kNone;
    }
    if (code & kHighBits) return kNone;  // a class code carries no button
    if (int32_t base = AxisBase(elementClass); base != kNone) {
        if (subIndex == 0 || subIndex == trigger::kPositive) return base;
        if (subIndex == trigger::kNegative) return base + 1;
        return kNone;
    }
    if (int32_t hat = HatOf(elementClass); hat != kNone) {
        int32_t offset = HatOffset(subIndex);
        return offset == kNone ? kNone : slot::kFirstHat + slot::kHatDirections * hat + offset;
    }
    return kNone;
}
