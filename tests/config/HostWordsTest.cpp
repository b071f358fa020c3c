// The host-word decoders, row by row over the boundaries of each field.
#include <gtest/gtest.h>

#include <cstdint>

#include "config/HostWords.h"
#include "config/TriggerCode.h"

TEST(PairWord, ModeNumbers) {
    struct Row { uint32_t number; PairMode mode; };
    const Row rows[] = {{0, PairOff},          {1, PairSector},      {2, PairSector},
                        {3, PairDiagonal},     {6, PairDiagonal},    {7, PairSectorWide},
                        {9, PairSectorWide},   {10, PairSectorWide}, {11, PairOff},
                        {15, PairOff}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(DecodePairMode(r.number), r.mode);
        // In place in a word, with the ignored top nibble and byte 2 set.
        const uint32_t word = (r.number << 24) | 0xF0000000u | 0x00AB0000u;
        EXPECT_EQ(DecodePairWord(word).mode, r.mode);
    }
}

TEST(PairWord, SignedBytesTimesTen) {
    struct Row { uint8_t byte; int32_t tenths; };
    const Row rows[] = {{0x80, -1280}, {0xFF, -10}, {0x00, 0}, {0x01, 10}, {0x7F, 1270}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.byte));
        PairSettings span = DecodePairWord(0x01000000u | r.byte);
        EXPECT_EQ(span.span, r.tenths);
        EXPECT_EQ(span.diagonal, 0);
        PairSettings diagonal = DecodePairWord(0x03000000u | (uint32_t{r.byte} << 8));
        EXPECT_EQ(diagonal.diagonal, r.tenths);
        EXPECT_EQ(diagonal.span, 0);
        EXPECT_EQ(diagonal.mode, PairDiagonal);
    }
}

TEST(PageWords, HoldThresholdTimingAndHat) {
    struct Row { uint32_t word; uint16_t first, second; int32_t t1, t2; uint8_t hat; };
    const Row rows[] = {
        {0x00000000u, 0, 0, 0, 0, 0},
        {0x0000FFFFu, 0xFFFF, 0, 2550, 2550, 0xFF},
        {0xFFFF0000u, 0, 0xFFFF, 0, 0, 0},
        {0x01F40064u, 100, 500, 1000, 0, 0x64},
        {0x12345678u, 0x5678, 0x1234, 0x78 * 10, 0x56 * 10, 0x78},
        {0xFFFFFF00u, 0xFF00, 0xFFFF, 0, 2550, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word);
        TwoTimes t = DecodeTimesWord(r.word);
        EXPECT_EQ(t.first, r.first);
        EXPECT_EQ(t.second, r.second);
        Thresholds th = DecodeThresholdWord(r.word);
        EXPECT_EQ(th.first, r.t1);
        EXPECT_EQ(th.second, r.t2);
        EXPECT_EQ(DecodeHat8WayWord(r.word), r.hat);
    }
}

TEST(ActionWord, EveryField) {
    struct Row {
        uint32_t word;
        uint32_t kind, mode, hold, threshold, modifier, cycle, specialStep, special;
        bool stepSound, specialSound;
        uint32_t acceleration;
        bool usePosition;
    };
    const Row rows[] = {
        {0x00000000u, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x00000001u, KindKeys, 0, 0, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x00000908u, KindMouse, ModeDuty, 0, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x000000FFu, 0xFF, 0, 0, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x00000F02u, 2, 15, 0, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x00001000u, 0, 0, SelectFirst, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x00002000u, 0, 0, SelectSecond, 0, 0, 0, 0, 0, false, false, 1, false},
        {0x00004000u, 0, 0, 0, SelectFirst, 0, 0, 0, 0, false, false, 1, false},
        {0x00008000u, 0, 0, 0, SelectSecond, 0, 0, 0, 0, false, false, 1, false},
        {0x00010000u, 0, 0, 0, 0, SelectFirst, 0, 0, 0, false, false, 1, false},
        {0x00020000u, 0, 0, 0, 0, SelectSecond, 0, 0, 0, false, false, 1, false},
        {0x00040000u, 0, 0, 0, 0, 0, SelectFirst, 0, 0, false, false, 1, false},
        {0x00080000u, 0, 0, 0, 0, 0, SelectSecond, 0, 0, false, false, 1, false},
        {0x00100000u, 0, 0, 0, 0, 0, 0, 1, 0, false, false, 1, false},
        {0x00300000u, 0, 0, 0, 0, 0, 0, 3, 0, false, false, 1, false},
        {0x00400000u, 0, 0, 0, 0, 0, 0, 0, SpecialPress, false, false, 1, false},
        {0x00800000u, 0, 0, 0, 0, 0, 0, 0, SpecialPage, false, false, 1, false},
        {0x00C00000u, 0, 0, 0, 0, 0, 0, 0, SpecialLaunch, false, false, 1, false},
        {0x01000000u, 0, 0, 0, 0, 0, 0, 0, 0, true, false, 1, false},
        {0x02000000u, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 1, false},
        {0x04000000u, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 2, false},
        {0x0C000000u, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 4, false},
        {0x10000000u, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 1, true},
        {0xE0000000u, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 1, false},  // ignored bits
        {0xFFFFFFFFu, 0xFF, 15, 3, 3, 3, 3, 3, 3, true, true, 4, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word);
        ActionFields a = DecodeActionWord(r.word);
        EXPECT_EQ(a.kind, r.kind);
        EXPECT_EQ(a.outputMode, r.mode);
        EXPECT_EQ(a.holdSelect, r.hold);
        EXPECT_EQ(a.thresholdSelect, r.threshold);
        EXPECT_EQ(a.modifierSelect, r.modifier);
        EXPECT_EQ(a.cycleSelect, r.cycle);
        EXPECT_EQ(a.specialStep, r.specialStep);
        EXPECT_EQ(a.special, r.special);
        EXPECT_EQ(a.stepSound, r.stepSound);
        EXPECT_EQ(a.specialSound, r.specialSound);
        EXPECT_EQ(a.acceleration, r.acceleration);
        EXPECT_EQ(a.usePosition, r.usePosition);
    }
}

TEST(LinkWord, ButtonNumbersBecomeButtonCodes) {
    struct Row { uint32_t word; uint32_t mod1, mod2, target; int32_t page; };
    const Row rows[] = {
        {0x00000000u, 0, 0, 0, 0},
        {0x00000001u, 0x10000, 0, 0, 0},
        {0x00000700u, 0, 0x70000, 0, 0},
        {0x00180000u, 0, 0, 0x180000, 0},
        {0x05000000u, 0, 0, 0, 5},
        {0xFF000000u, 0, 0, 0, 255},
        {0x03180703u, 0x30000, 0x70000, 0x180000, 3},
        {0x00FFFFFFu, 0xFF0000, 0xFF0000, 0xFF0000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word);
        LinkFields l = DecodeLinkWord(r.word);
        EXPECT_EQ(l.modifier1Code, r.mod1);
        EXPECT_EQ(l.modifier2Code, r.mod2);
        EXPECT_EQ(l.targetCode, r.target);
        EXPECT_EQ(l.targetPage, r.page);
    }
}

TEST(KeySetParameter, OneKeyPerByteByteZeroFirst) {
    struct Row { uint32_t word; uint8_t keys[4]; };
    const Row rows[] = {
        {0x00000000u, {0, 0, 0, 0}},
        {0x00000041u, {0x41, 0, 0, 0}},
        {0x00411110u, {0x10, 0x11, 0x41, 0}},
        {0xFF000000u, {0, 0, 0, 0xFF}},
        {0x5A5B5C5Du, {0x5D, 0x5C, 0x5B, 0x5A}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word);
        KeySet k = DecodeKeySet(r.word);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(k.keys[i], r.keys[i]) << "key " << i;
    }
}

TEST(MouseBlockParameter, SignedSixBitFieldsAndFlags) {
    struct Row {
        uint32_t word;
        int32_t moveX, moveY, wheelH, wheelV;
        uint32_t buttons;
        bool confine, centre;
    };
    const Row rows[] = {
        {0x0000001Fu, 31, 0, 0, 0, 0, false, false},
        {0x00000020u, -32, 0, 0, 0, 0, false, false},
        {0x0000003Fu, -1, 0, 0, 0, 0, false, false},
        {0x00000001u, 1, 0, 0, 0, 0, false, false},
        {0x000007C0u, 0, 31, 0, 0, 0, false, false},
        {0x00000800u, 0, -32, 0, 0, 0, false, false},
        {0x00000FC0u, 0, -1, 0, 0, 0, false, false},
        {0x0001F000u, 0, 0, 31, 0, 0, false, false},
        {0x00020000u, 0, 0, -32, 0, 0, false, false},
        {0x0003F000u, 0, 0, -1, 0, 0, false, false},
        {0x007C0000u, 0, 0, 0, 31, 0, false, false},
        {0x00800000u, 0, 0, 0, -32, 0, false, false},
        {0x00FC0000u, 0, 0, 0, -1, 0, false, false},
        {0x01000000u, 0, 0, 0, 0, MouseLeft, false, false},
        {0x02000000u, 0, 0, 0, 0, MouseMiddle, false, false},
        {0x04000000u, 0, 0, 0, 0, MouseRight, false, false},
        {0x08000000u, 0, 0, 0, 0, MouseExtra1, false, false},
        {0x10000000u, 0, 0, 0, 0, MouseExtra2, false, false},
        {0x20000001u, 1, 0, 0, 0, 0, true, false},
        {0x60000001u, 1, 0, 0, 0, 0, true, true},
        // Stored as given; the output reads them only with movement.
        {0x60000000u, 0, 0, 0, 0, 0, true, true},
        {0x80000000u, 0, 0, 0, 0, 0, false, false},
        {0xFFFFFFFFu, -1, -1, -1, -1, 0x1F, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word);
        MouseBlock m = DecodeMouseBlock(r.word);
        EXPECT_EQ(m.moveX, r.moveX);
        EXPECT_EQ(m.moveY, r.moveY);
        EXPECT_EQ(m.wheelH, r.wheelH);
        EXPECT_EQ(m.wheelV, r.wheelV);
        EXPECT_EQ(m.mouseButtons, r.buttons);
        EXPECT_EQ(m.confine, r.confine);
        EXPECT_EQ(m.centre, r.centre);
    }
}

TEST(PositionWord, MinusOneAndZeroMeansNone) {
    struct Row { uint32_t word; int32_t x, y; };
    const Row rows[] = {
        {0x00000000u, -1, -1},       {0x00000001u, 0, -1},         {0x00010000u, -1, 0},
        {0x02D10501u, 1280, 720},    {0xFFFFFFFFu, 65534, 65534},  {0x0000FFFFu, 65534, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word);
        Position p = DecodePositionWord(r.word);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
    }
}

TEST(FunctionTimingWord, LowHalfIsTheDelay) {
    EXPECT_EQ(DecodeDelayMs(0xFFFF012Cu), 300);
    EXPECT_EQ(DecodeDelayMs(0x0000FFFFu), 0xFFFF);
    EXPECT_EQ(DecodeDelayMs(0x00010000u), 0);
}

TEST(TriggerCodeFields, ClassSubIndexAndButton) {
    struct Row { uint32_t code; uint32_t cls, sub, buttonField, button, second; bool known; };
    const Row rows[] = {
        {0xC022u, trigger::kAxisY, trigger::kNegative, 0, 0, 0, true},
        {0xD248u, trigger::kHat0, trigger::kDownLeft, 0, 0, 0, true},
        {0xD213u, trigger::kPair0, trigger::kUp, 0, 0, 0, true},
        {0x4061u, trigger::kAxisRz, trigger::kPositive, 0, 0, 0, true},
        {0x00050000u, 0, 0, 0x50000, 5, 0, false},
        {0x001F0000u, 0, 0, 0x1F0000, 31, 0, false},
        {0x05000000u, 0, 0, 0, 0, 5, false},
        {0x0000C090u, 0xC090, 0, 0, 0, 0, false},
        {0x0000000Au, 0, 10, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.code);
        EXPECT_EQ(TriggerClass(r.code), r.cls);
        EXPECT_EQ(TriggerSubIndex(r.code), r.sub);
        EXPECT_EQ(TriggerButtonField(r.code), r.buttonField);
        EXPECT_EQ(TriggerButtonNumber(r.code), r.button);
        EXPECT_EQ(TriggerSecondButtonNumber(r.code), r.second);
        EXPECT_EQ(IsKnownClass(TriggerClass(r.code)), r.known);
    }
    EXPECT_EQ(ButtonCode(5), 0x50000u);
    EXPECT_EQ(ButtonCode(32), 0u);  // five bits: button 32 cannot be expressed
}

TEST(TriggerCodeFields, TheFourteenClasses) {
    const uint32_t axes[] = {0xC010, 0xC020, 0x4030, 0xC040, 0xC050, 0x4060, 0xC070, 0xC080};
    const uint32_t pairs[] = {0xD210, 0xD220};
    const uint32_t hats[] = {0xD240, 0x6250, 0x6260, 0x6270};
    for (uint32_t c : axes) EXPECT_TRUE(IsAxisClass(c) && !IsPairClass(c) && !IsHatClass(c)) << std::hex << c;
    for (uint32_t c : pairs) EXPECT_TRUE(IsPairClass(c) && !IsAxisClass(c) && !IsHatClass(c)) << std::hex << c;
    for (uint32_t c : hats) EXPECT_TRUE(IsHatClass(c) && !IsAxisClass(c) && !IsPairClass(c)) << std::hex << c;
    // Near misses: the top nibble matters.
    for (uint32_t c : {0x4010u, 0xC030u, 0x5210u, 0xC250u, 0x0u}) EXPECT_FALSE(IsKnownClass(c)) << std::hex << c;
}
