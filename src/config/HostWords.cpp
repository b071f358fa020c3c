#include "config/HostWords.h"

namespace {
constexpr uint32_t Bits(uint32_t word, unsigned shift, unsigned width) {
    return (word >> shift) & ((1u << width) - 1u);
}
// A byte of the word as a signed value.
constexpr int32_t SignedByte(uint32_t word, unsigned shift) {
    return static_cast<int8_t>(static_cast<uint8_t>(Bits(word, shift, 8)));
}
constexpr uint32_t kAngleUnit = 10;      // degrees to tenths
constexpr uint32_t kThresholdUnit = 10;  // byte to the 0..1000 scale
}  // namespace

PairMode DecodePairMode(uint32_t n) {
    if (n >= 1 && n <= 2) return PairSector;
    if (n >= 3 && n <= 6) return PairDiagonal;
    if (n >= 7 && n <= 10) return PairSectorWide;
    return PairOff;
}

PairSettings DecodePairWord(uint32_t word) {
    PairSettings s{};
    s.span = SignedByte(word, 0) * static_cast<int32_t>(kAngleUnit);
    s.diagonal = SignedByte(word, 8) * static_cast<int32_t>(kAngleUnit);
    // Bits 16-23 carry a byte no setting uses; bits 28-31 are ignored.
    s.mode = DecodePairMode(Bits(word, 24, 4));
    return s;
}

TwoTimes DecodeTimesWord(uint32_t word) {
    return TwoTimes{static_cast<uint16_t>(Bits(word, 0, 16)), static_cast<uint16_t>(Bits(word, 16, 16))};
}

Thresholds DecodeThresholdWord(uint32_t word) {
    return Thresholds{static_cast<int32_t>(Bits(word, 0, 8) * kThresholdUnit),
                      static_cast<int32_t>(Bits(word, 8, 8) * kThresholdUnit)};
}

ActionFields DecodeActionWord(uint32_t word) {
    ActionFields a{};
    a.kind = Bits(word, 0, 8);
    a.outputMode = Bits(word, 8, 4);
    a.holdSelect = Bits(word, 12, 2);
    a.thresholdSelect = Bits(word, 14, 2);
    a.modifierSelect = Bits(word, 16, 2);
    a.cycleSelect = Bits(word, 18, 2);
    a.specialStep = Bits(word, 20, 2);
    a.special = Bits(word, 22, 2);
    a.stepSound = Bits(word, 24, 1) != 0;
    a.specialSound = Bits(word, 25, 1) != 0;
    a.acceleration = Bits(word, 26, 2) + 1;
    a.usePosition = Bits(word, 28, 1) != 0;
    return a;
}

LinkFields DecodeLinkWord(uint32_t word) {
    constexpr unsigned kButtonShift = 16;
    LinkFields l{};
    l.modifier1Code = Bits(word, 0, 8) << kButtonShift;
    l.modifier2Code = Bits(word, 8, 8) << kButtonShift;
    l.targetCode = Bits(word, 16, 8) << kButtonShift;
    l.targetPage = static_cast<int32_t>(Bits(word, 24, 8));
    return l;
}

KeySet DecodeKeySet(uint32_t word) {
    KeySet k{};
    for (unsigned i = 0; i < 4; ++i) k.keys[i] = static_cast<uint8_t>(Bits(word, 8 * i, 8));
    return k;
}

MouseBlock DecodeMouseBlock(uint32_t word) {
    MouseBlock m{};
    m.moveX = SignedSixBits(Bits(word, 0, 6));
    m.moveY = SignedSixBits(Bits(word, 6, 6));
    m.wheelH = SignedSixBits(Bits(word, 12, 6));
    m.wheelV = SignedSixBits(Bits(word, 18, 6));
    m.mouseButtons = Bits(word, 24, 5);
    m.confine = Bits(word, 29, 1) != 0;
    m.centre = Bits(word, 30, 1) != 0;
    return m;
}

Position DecodePositionWord(uint32_t word) {
    return Position{static_cast<int32_t>(Bits(word, 0, 16)) - 1, static_cast<int32_t>(Bits(word, 16, 16)) - 1};
}
