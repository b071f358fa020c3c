// Trigger codes: random and header-built codes through the field accessors
// and the input slot lookup. Slots stay within the 64 of a joystick, codes
// that name no single input have none, and the header's macros agree with
// the fields the engine reads.
#include "FuzzCheck.h"
#include "config/InputSlot.h"
#include "config/TriggerCode.h"
#include "orvane/OrvaneRun.h"

namespace {
constexpr int32_t kSlots = 64;

const uint32_t kAxisClasses[] = {ORV_CLASS_X,  ORV_CLASS_Y,  ORV_CLASS_Z,       ORV_CLASS_RX,
                                 ORV_CLASS_RY, ORV_CLASS_RZ, ORV_CLASS_SLIDER0, ORV_CLASS_SLIDER1};
const uint32_t kHatClasses[] = {ORV_CLASS_HAT0, ORV_CLASS_HAT1, ORV_CLASS_HAT2, ORV_CLASS_HAT3};
const uint32_t kPairClasses[] = {ORV_CLASS_PAIR0, ORV_CLASS_PAIR1};

uint32_t RandomCode(FuzzRng& rng) {
    switch (rng() % 5) {
    case 0: return ORV_TRIGGER(kAxisClasses[rng() % 8], rng() % 16);
    case 1: return ORV_TRIGGER(kHatClasses[rng() % 4], rng() % 16);
    case 2: return ORV_TRIGGER(kPairClasses[rng() % 2], rng() % 16);
    case 3: return ORV_REMAP_BUTTON(rng() % 64) | (rng() % 4 ? 0 : RandomWord(rng) & 0xFFC0000Fu);
    default: return RandomWord(rng);
    }
}
}  // namespace

void FuzzTriggerCodesRound(FuzzRng& rng) {
    const uint32_t code = RandomCode(rng);
    const int32_t slot = InputSlot(code);
    FUZZ_EXPECT(slot >= -1 && slot < kSlots, "slot: -1 or one of 64", code);
    FUZZ_EXPECT(ORV_TRIGGER(TriggerClass(code), TriggerSubIndex(code)) == (code & 0xFFFFu),
                "trigger: class and sub-index as the macro places them", code);
    FUZZ_EXPECT(ORV_BUTTON(TriggerButtonNumber(code)) == TriggerButtonField(code),
                "trigger: button field as the macro places it", code);
    FUZZ_EXPECT(ButtonCode(TriggerButtonNumber(code)) == TriggerButtonField(code), "trigger: button code", code);
    FUZZ_EXPECT(TriggerSecondButtonNumber(code) == ((code >> 24) & 0x1F), "trigger: second family", code);

    const uint32_t elementClass = TriggerClass(code), sub = TriggerSubIndex(code);
    // A pair or a hat diagonal is two inputs at once; the second button
    // family has no input at all.
    if (IsPairClass(elementClass)) FUZZ_EXPECT(slot == -1, "slot: none for a pair", code);
    if (IsHatClass(elementClass) && (sub == ORV_SUB_UP_RIGHT || sub == ORV_SUB_DOWN_RIGHT ||
                                     sub == ORV_SUB_DOWN_LEFT || sub == ORV_SUB_UP_LEFT))
        FUZZ_EXPECT(slot == -1, "slot: none for a hat diagonal", code);
    if (elementClass == 0 && (code & 0xFF000000u)) FUZZ_EXPECT(slot == -1, "slot: none for the second family", code);
    // A class code with anything in the button bits names no input.
    if (elementClass != 0 && (code & 0xFFFF0000u)) FUZZ_EXPECT(slot == -1, "slot: none with extra bits", code);
    FUZZ_EXPECT(IsKnownClass(elementClass) == (IsAxisClass(elementClass) || IsPairClass(elementClass) ||
                                               IsHatClass(elementClass)),
                "class: known is axis, pair or hat", code);

    // Every remap button 1..32 has a slot of its own, in the button range.
    const uint32_t n = 1 + static_cast<uint32_t>(rng() % 32), m = 1 + static_cast<uint32_t>(rng() % 32);
    const int32_t sn = InputSlot(ORV_REMAP_BUTTON(n)), sm = InputSlot(ORV_REMAP_BUTTON(m));
    FUZZ_EXPECT(sn >= 32 && sn < kSlots && (sn == sm) == (n == m), "slot: one per button", n << 8 | m);
    // The two halves of an axis read two slots, below the buttons', and no
    // two axes share one.
    const uint32_t a = kAxisClasses[rng() % 8], b = kAxisClasses[rng() % 8];
    const uint32_t ha = rng() % 2 ? ORV_SUB_POSITIVE : ORV_SUB_NEGATIVE, hb = rng() % 2 ? ORV_SUB_POSITIVE : ORV_SUB_NEGATIVE;
    const int32_t sa = InputSlot(ORV_TRIGGER(a, ha)), sb = InputSlot(ORV_TRIGGER(b, hb));
    FUZZ_EXPECT(sa >= 0 && sa < 32 && sb >= 0 && sb < 32, "slot: an axis half has a slot", a);
    FUZZ_EXPECT((sa == sb) == (a == b && ha == hb), "slot: one per axis half", a << 16 | b);
    FUZZ_EXPECT(IsAxisClass(TriggerClass(a)) && IsKnownClass(TriggerClass(a)), "class: header axis classes", a);
    // Hat main directions read slots of their own; all four differ.
    const uint32_t hat = kHatClasses[rng() % 4];
    const int32_t up = InputSlot(ORV_TRIGGER(hat, ORV_SUB_UP)), down = InputSlot(ORV_TRIGGER(hat, ORV_SUB_DOWN));
    const int32_t left = InputSlot(ORV_TRIGGER(hat, ORV_SUB_LEFT)), right = InputSlot(ORV_TRIGGER(hat, ORV_SUB_RIGHT));
    FUZZ_EXPECT(up >= 0 && down >= 0 && left >= 0 && right >= 0 && up < 32 && down < 32 && left < 32 && right < 32,
                "slot: hat directions have slots", hat);
    FUZZ_EXPECT(up != down && up != left && up != right && down != left && down != right && left != right,
                "slot: four hat directions, four slots", hat);
    FUZZ_EXPECT(IsHatClass(hat) && !IsAxisClass(hat) && !IsPairClass(hat), "class: header hat classes", hat);
}
