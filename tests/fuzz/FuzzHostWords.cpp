// The host-word decoders on random words: every decoded field within its
// documented range, and the public header's macros rebuilding the word
// from the fields (the bits a layout ignores aside).
#include "FuzzCheck.h"
#include "config/HostWords.h"
#include "orvane/OrvaneRun.h"

namespace {
// Decodes random 32-bit words and builds them again with the header's macros, so each layout is
// checked from both ends. The checks that take a word test the ranges of its fields, then compare
// the rebuilt word with the input, masked where the layout ignores bits. CheckCutFields goes the
// other way, from values that may be too wide for their field through a macro and back. No state
// passes between the checks except the position of the shared random source.
bool InSixBits(int32_t v) { return v >= -32 && v <= 31; }

void CheckAction(uint32_t w) {
    const ActionFields a = DecodeActionWord(w);
    FUZZ_EXPECT(a.kind <= 0xFF && a.outputMode <= 15, "action: kind and mode in range", w);
    FUZZ_EXPECT(a.holdSelect <= 3 && a.thresholdSelect <= 3 && a.modifierSelect <= 3 && a.cycleSelect <= 3,
                "action: selects in range", w);
    FUZZ_EXPECT(a.specialStep <= 3 && a.special <= 3, "action: special fields in range", w);
    FUZZ_EXPECT(a.acceleration >= 1 && a.acceleration <= 4, "action: curve 1..4", w);
    // The parts are joined by OR, so a bit decoded into the wrong field shows up as a changed
    // word. Each select is split in two because the header has a separate flag for its first and
    // second bit.
    const uint32_t rebuilt =
        ORV_ACTION_KIND(a.kind) | ORV_ACTION_MODE(a.outputMode) | ((a.holdSelect & SelectFirst) ? ORV_ACTION_HOLD1 : 0) |
        ((a.holdSelect & SelectSecond) ? ORV_ACTION_HOLD2 : 0) |
        ((a.thresholdSelect & SelectFirst) ? ORV_ACTION_THRESHOLD1 : 0) |
        ((a.thresholdSelect & SelectSecond) ? ORV_ACTION_THRESHOLD2 : 0) |
        ((a.modifierSelect & SelectFirst) ? ORV_ACTION_MODIFIER1 : 0) |
        ((a.modifierSelect & SelectSecond) ? ORV_ACTION_MODIFIER2 : 0) |
        ((a.cycleSelect & SelectFirst) ? ORV_ACTION_CYCLE_STEP1 : 0) |
        ((a.cycleSelect & SelectSecond) ? ORV_ACTION_CYCLE_STEP2 : 0) | ORV_ACTION_SPECIAL_STEP(a.specialStep) |
        ORV_ACTION_SPECIAL(a.special) | (a.stepSound ? ORV_ACTION_STEP_SOUND : 0) |
        (a.specialSound ? ORV_ACTION_SPECIAL_SOUND : 0) | ORV_ACTION_ACCELERATION(a.acceleration) |
        (a.usePosition ? ORV_ACTION_USE_POSITION : 0);
    // The mask is on the input alone, so a macro that set any of bits 29-31 would fail here too.
    FUZZ_EXPECT(rebuilt == (w & 0x1FFFFFFFu), "action: macros rebuild bits 0-28", w);
}

void CheckLink(uint32_t w) {
    const LinkFields l = DecodeLinkWord(w);
    // The number sits in bits 16-23 with the rest clear, so a button number of 5 is 0x50000. That
    // is why the macro call below shifts each code right by 16.
    for (uint32_t code : {l.modifier1Code, l.modifier2Code, l.targetCode})
        FUZZ_EXPECT((code & 0xFF00FFFFu) == 0, "link: a button number in place", w);
    FUZZ_EXPECT(l.targetPage >= 0 && l.targetPage <= 255, "link: page index a byte", w);
    // Compared without a mask: four bytes fill the word, so all 32 bits have to come back.
    FUZZ_EXPECT(ORV_LINK_WORD(l.modifier1Code >> 16, l.modifier2Code >> 16, l.targetCode >> 16, l.targetPage) == w,
                "link: macro rebuilds the word", w);
}

// Reads the same word under several layouts in turn. Nothing in the word says which one applies,
// so each must hold for any value.
void CheckParams(uint32_t w) {
    const KeySet k = DecodeKeySet(w);
    FUZZ_EXPECT(ORV_KEYS(k.keys[0], k.keys[1], k.keys[2], k.keys[3]) == w, "keys: macro rebuilds the word", w);

    const MouseBlock m = DecodeMouseBlock(w);
    FUZZ_EXPECT(InSixBits(m.moveX) && InSixBits(m.moveY) && InSixBits(m.wheelH) && InSixBits(m.wheelV),
                "mouse: factors -32..31", w);
    FUZZ_EXPECT(m.mouseButtons <= 0x1F, "mouse: five buttons", w);
    // The decoder and the header have their own button constants, so each button is mapped by
    // itself and the two sets needn't share a bit order.
    const uint32_t buttons = ((m.mouseButtons & MouseLeft) ? ORV_MOUSE_LEFT : 0) |
                             ((m.mouseButtons & MouseMiddle) ? ORV_MOUSE_MIDDLE : 0) |
                             ((m.mouseButtons & MouseRight) ? ORV_MOUSE_RIGHT : 0) |
                             ((m.mouseButtons & MouseExtra1) ? ORV_MOUSE_EXTRA1 : 0) |
                             ((m.mouseButtons & MouseExtra2) ? ORV_MOUSE_EXTRA2 : 0);
    const uint32_t rebuilt = ORV_MOUSE_BLOCK(m.moveX, m.moveY, m.wheelH, m.wheelV) | buttons |
                             (m.confine ? ORV_MOUSE_CONFINE : 0) | (m.centre ? ORV_MOUSE_CENTRE : 0);
    // Four factors of six bits, five buttons and two flags make 31 bits, which leaves bit 31 out
    // of the comparison.
    FUZZ_EXPECT(rebuilt == (w & 0x7FFFFFFFu), "mouse: macros rebuild bits 0-30", w);

    const Position p = DecodePositionWord(w);
    // The range has 65536 values, as many as a 16-bit half has patterns, so the exact rebuild
    // below is possible only if no two patterns decode alike.
    FUZZ_EXPECT(p.x >= -1 && p.x <= 65534 && p.y >= -1 && p.y <= 65534, "position: -1..65534", w);
    FUZZ_EXPECT(ORV_POSITION_WORD(p.x, p.y) == w, "position: macro rebuilds the word", w);
    FUZZ_EXPECT(DecodeDelayMs(w) == ORV_FUNCTION_TIMING_WORD(w), "function timing: low half", w);
}

void CheckPageWords(uint32_t w) {
    const PairSettings s = DecodePairWord(w);
    FUZZ_EXPECT(s.mode >= PairOff && s.mode <= PairSectorWide, "pair: a known mode", w);
    // Ten times -128..127 gives -1280..1270. Being a multiple of ten, the value can be divided by
    // 10 for the rebuild without loss.
    FUZZ_EXPECT(s.span % 10 == 0 && s.span >= -1280 && s.span <= 1270, "pair: span in tenths of -128..127", w);
    FUZZ_EXPECT(s.diagonal % 10 == 0 && s.diagonal >= -1280 && s.diagonal <= 1270, "pair: diagonal likewise", w);
    // Taken from the word because s.mode is the decoded mode, which need not lead back to the
    // four-bit number it came from.
    const uint32_t modeNumber = (w >> 24) & 0xF;
    // The mask drops bits 16-23 and 28-31, which the macro has to leave clear.
    FUZZ_EXPECT(ORV_PAIR_WORD(s.span / 10, s.diagonal / 10, modeNumber) == (w & 0x0F00FFFFu),
                "pair: macro rebuilds span, diagonal and mode", w);
    FUZZ_EXPECT(s.mode == DecodePairMode(modeNumber), "pair: mode from bits 24-27", w);
    // The header's names of the mode numbers.
    FUZZ_EXPECT(DecodePairMode(ORV_PAIR_MODE_OFF) == PairOff && DecodePairMode(ORV_PAIR_MODE_SECTOR) == PairSector &&
                    DecodePairMode(ORV_PAIR_MODE_DIAGONAL) == PairDiagonal &&
                    DecodePairMode(ORV_PAIR_MODE_SECTOR_WIDE) == PairSectorWide,
                "pair: named modes", w);

    const TwoTimes t = DecodeTimesWord(w);
    // Hold times and page timing share one decoder, so both macros must give the same word from
    // the same two halves.
    FUZZ_EXPECT(ORV_HOLD_WORD(t.first, t.second) == w && ORV_PAGE_TIMING_WORD(t.first, t.second) == w,
                "times: macros rebuild the word", w);
    const Thresholds th = DecodeThresholdWord(w);
    // Unlike span and diagonal, these bytes count as unsigned, so the top is 255 * 10 = 2550 and
    // nothing is negative.
    FUZZ_EXPECT(th.first % 10 == 0 && th.first >= 0 && th.first <= 2550 && th.second % 10 == 0 &&
                    th.second >= 0 && th.second <= 2550,
                "thresholds: 0..2550 in steps of 10", w);
    FUZZ_EXPECT(ORV_THRESHOLD_WORD(th.first / 10, th.second / 10) == (w & 0xFFFFu), "thresholds: macro rebuilds", w);
    FUZZ_EXPECT(DecodeHat8WayWord(w) == (w & 0xFFu), "hat8Way: low byte", w);
}

// Fields given to the macros out of their width are cut, never spill into
// a neighbour: decoding gives the field modulo its width.
void CheckCutFields(FuzzRng& rng) {
    const uint32_t a = RandomWord(rng), b = RandomWord(rng), c = RandomWord(rng), d = RandomWord(rng);
    const LinkFields l = DecodeLinkWord(ORV_LINK_WORD(a, b, c, d));
    // With a = 0x1FF the first code must come back as 0xFF, and the second must still be the low
    // byte of b.
    FUZZ_EXPECT(l.modifier1Code >> 16 == (a & 0xFF) && l.modifier2Code >> 16 == (b & 0xFF) &&
                    l.targetCode >> 16 == (c & 0xFF) && static_cast<uint32_t>(l.targetPage) == (d & 0xFF),
                "link: fields cut to a byte", a ^ b ^ c ^ d);
    const MouseBlock m = DecodeMouseBlock(ORV_MOUSE_BLOCK(a, b, c, d));
    // The buttons and both flags must be clear, which shows that no factor ran over into them.
    FUZZ_EXPECT(m.moveX == SignedSixBits(a & 0x3F) && m.moveY == SignedSixBits(b & 0x3F) &&
                    m.wheelH == SignedSixBits(c & 0x3F) && m.wheelV == SignedSixBits(d & 0x3F) && m.mouseButtons == 0 &&
                    !m.confine && !m.centre,
                "mouse: fields cut to six bits", a ^ b ^ c ^ d);
    const int32_t sx = static_cast<int32_t>(rng() % 64) - 32, sy = static_cast<int32_t>(rng() % 64) - 32;
    // -sx - 1 stays within -32..31 for every sx, where plain -sx would give 32 for sx = -32.
    const MouseBlock signedBlock = DecodeMouseBlock(ORV_MOUSE_BLOCK(sx, sy, -sx - 1, -sy - 1));
    FUZZ_EXPECT(signedBlock.moveX == sx && signedBlock.moveY == sy && signedBlock.wheelH == -sx - 1 &&
                    signedBlock.wheelV == -sy - 1,
                "mouse: signed factors round trip", static_cast<uint32_t>(sx) << 8 | (sy & 0xFF));
    const int32_t span = static_cast<int32_t>(rng() % 256) - 128, diagonal = static_cast<int32_t>(rng() % 256) - 128;
    // Whole degrees go in and tenths come out, so 90 comes back as 900. The mode is passed uncut,
    // and only its low four bits may count.
    const PairSettings s = DecodePairWord(ORV_PAIR_WORD(span, diagonal, c));
    FUZZ_EXPECT(s.span == span * 10 && s.diagonal == diagonal * 10 && s.mode == DecodePairMode(c & 0xF),
                "pair: signed degrees round trip", c);
    // Kind and acceleration both come from a, but from different bits of it, so they still vary
    // independently.
    const ActionFields f = DecodeActionWord(ORV_ACTION_KIND(a) | ORV_ACTION_MODE(b) | ORV_ACTION_SPECIAL_STEP(c) |
                                            ORV_ACTION_SPECIAL(d) | ORV_ACTION_ACCELERATION(a >> 8));
    // Acceleration runs 1..4 and not 0..3, so a value out of range wraps as ((n - 1) & 3) + 1: 5
    // gives 1, and 0 gives 4 through unsigned wrap-around.
    FUZZ_EXPECT(f.kind == (a & 0xFF) && f.outputMode == (b & 0xF) && f.specialStep == (c & 3) &&
                    f.special == (d & 3) && f.acceleration == (((a >> 8) - 1) & 3) + 1 && f.holdSelect == 0 &&
                    f.thresholdSelect == 0 && f.modifierSelect == 0 && f.cycleSelect == 0 && !f.stepSound &&
                    !f.specialSound && !f.usePosition,
                "action: fields cut to their widths", a ^ b ^ c ^ d);
    // The remainder by 65535 is at most 65534, the highest coordinate a position can hold, so both
    // values must come back unchanged.
    const uint32_t x = rng() % 65535, y = rng() % 65535;
    const Position p = DecodePositionWord(ORV_POSITION_WORD(x, y));
    FUZZ_EXPECT(p.x == static_cast<int32_t>(x) && p.y == static_cast<int32_t>(y), "position: round trip", x << 16 | y);
}
}  // namespace

// The checks draw from one source, so changing their order or number changes the cases a given
// seed leads to.
void FuzzHostWordsRound(FuzzRng& rng) {
    CheckAction(RandomWord(rng));
    CheckLink(RandomWord(rng));
    CheckParams(RandomWord(rng));
    CheckPageWords(RandomWord(rng));
    CheckCutFields(rng);
}
