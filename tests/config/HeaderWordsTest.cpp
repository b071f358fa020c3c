// Words a host builds from the public header's macros (in C) decode to the
// fields it meant.
#include <gtest/gtest.h>

#include "HeaderWords.h"
#include "config/HostWords.h"
#include "config/InputSlot.h"
#include "config/TriggerCode.h"
#include "input/Normalise.h"

TEST(HeaderWords, PairWordRoundTrip) {
    struct Row { int span, diagonal; unsigned mode; PairMode expected; };
    const Row rows[] = {{-128, 127, 1, PairSector}, {-1, 0, 3, PairDiagonal}, {0, -1, 7, PairSectorWide},
                        {127, -128, 0, PairOff},    {45, 30, 10, PairSectorWide}, {5, 5, 11, PairOff}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.span << "," << r.diagonal << "," << r.mode);
        PairSettings s = DecodePairWord(HeaderPairWord(r.span, r.diagonal, r.mode));
        EXPECT_EQ(s.span, r.span * 10);
        EXPECT_EQ(s.diagonal, r.diagonal * 10);
        EXPECT_EQ(s.mode, r.expected);
    }
}

TEST(HeaderWords, PageTimesAndThresholds) {
    TwoTimes hold = DecodeTimesWord(HeaderHoldWord(250, 65535));
    EXPECT_EQ(hold.first, 250);
    EXPECT_EQ(hold.second, 65535);
    TwoTimes out = DecodeTimesWord(HeaderPageTimingWord(0, 40));
    EXPECT_EQ(out.first, 0);
    EXPECT_EQ(out.second, 40);
    Thresholds t = DecodeThresholdWord(HeaderThresholdWord(80, 255));
    EXPECT_EQ(t.first, 800);
    EXPECT_EQ(t.second, 2550);
    EXPECT_EQ(DecodeHat8WayWord(HeaderHat8WayWord(7)), 1);
    EXPECT_EQ(DecodeHat8WayWord(HeaderHat8WayWord(0)), 0);
}

TEST(HeaderWords, ActionWordRoundTrip) {
    const HeaderAction rows[] = {
        {KindKeys, ModeRepeat, 0, SpecialNone, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0},
        {KindMouse, ModeDuty, 3, SpecialLaunch, 4, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
        {0xFF, 15, 1, SpecialPage, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 0, 2, SpecialPress, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const HeaderAction& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kind << "/" << r.mode << "/" << r.acceleration);
        ActionFields a = DecodeActionWord(HeaderActionWord(&r));
        EXPECT_EQ(a.kind, r.kind);
        EXPECT_EQ(a.outputMode, r.mode);
        EXPECT_EQ(a.holdSelect, (r.hold1 ? SelectFirst : 0) | (r.hold2 ? SelectSecond : 0));
        EXPECT_EQ(a.thresholdSelect, (r.threshold1 ? SelectFirst : 0) | (r.threshold2 ? SelectSecond : 0));
        EXPECT_EQ(a.modifierSelect, (r.modifier1 ? SelectFirst : 0) | (r.modifier2 ? SelectSecond : 0));
        EXPECT_EQ(a.cycleSelect, (r.cycle1 ? SelectFirst : 0) | (r.cycle2 ? SelectSecond : 0));
        EXPECT_EQ(a.specialStep, r.specialStep);
        EXPECT_EQ(a.special, r.special);
        EXPECT_EQ(a.stepSound, r.stepSound != 0);
        EXPECT_EQ(a.specialSound, r.specialSound != 0);
        EXPECT_EQ(a.acceleration, r.acceleration);
        EXPECT_EQ(a.usePosition, r.usePosition != 0);
    }
}

TEST(HeaderWords, LinkKeysMousePositionTiming) {
    LinkFields l = DecodeLinkWord(HeaderLinkWord(7, 24, 3, 200));
    EXPECT_EQ(l.modifier1Code, ButtonCode(7));
    EXPECT_EQ(l.modifier2Code, ButtonCode(24));
    EXPECT_EQ(l.targetCode, ButtonCode(3));
    EXPECT_EQ(l.targetPage, 200);

    KeySet k = DecodeKeySet(HeaderKeys(0x11, 0x10, 0x41, 0xFF));
    EXPECT_EQ(k.keys[0], 0x11);
    EXPECT_EQ(k.keys[1], 0x10);
    EXPECT_EQ(k.keys[2], 0x41);
    EXPECT_EQ(k.keys[3], 0xFF);

    struct MouseRow { int x, y, h, v; unsigned buttons; int confine, centre; };
    const MouseRow rows[] = {{-32, 31, -1, 0, 0x1F, 1, 1}, {31, -32, 0, -1, 0x05, 0, 0}, {0, 0, 31, -32, 0x10, 1, 0}};
    for (const MouseRow& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << "," << r.h << "," << r.v);
        MouseBlock m = DecodeMouseBlock(HeaderMouseBlock(r.x, r.y, r.h, r.v, r.buttons, r.confine, r.centre));
        EXPECT_EQ(m.moveX, r.x);
        EXPECT_EQ(m.moveY, r.y);
        EXPECT_EQ(m.wheelH, r.h);
        EXPECT_EQ(m.wheelV, r.v);
        EXPECT_EQ(m.mouseButtons, r.buttons);
        EXPECT_EQ(m.confine, r.confine != 0);
        EXPECT_EQ(m.centre, r.centre != 0);
    }

    Position p = DecodePositionWord(HeaderPositionWord(1919, 0));
    EXPECT_EQ(p.x, 1919);
    EXPECT_EQ(p.y, 0);
    Position none = DecodePositionWord(HeaderNoPosition());
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
    Position minus = DecodePositionWord(HeaderPositionWord(-1, -1));
    EXPECT_EQ(minus.x, -1);
    EXPECT_EQ(minus.y, -1);

    EXPECT_EQ(DecodeDelayMs(HeaderFunctionTiming(300)), 300);
}

TEST(HeaderWords, TriggerCodes) {
    const uint32_t yNegative = HeaderTrigger(0xC020, 2);
    EXPECT_EQ(TriggerClass(yNegative), trigger::kAxisY);
    EXPECT_EQ(TriggerSubIndex(yNegative), trigger::kNegative);
    EXPECT_EQ(HeaderTrigger(0xD240, 8), 0xD248u);
    EXPECT_EQ(HeaderButton(5), ButtonCode(5));
    EXPECT_EQ(TriggerButtonNumber(HeaderButton(24)), 24u);
}

TEST(HeaderWords, RemapButtonsReachEveryButtonSlot) {
    for (unsigned n : {1u, 24u, 25u, 32u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(InputSlot(HeaderRemapButton(n)), 31 + static_cast<int32_t>(n));
    }
    // The trigger field is five bits wide: button 32 needs the remap form.
    EXPECT_EQ(InputSlot(HeaderButton(32)), -1);
    EXPECT_EQ(InputSlot(HeaderRemapButton(33)), -1);
}

TEST(HeaderWords, PovBitsAreTheHatDirectionsTheInputReports) {
    struct Row { uint32_t pov; int up, down, left, right; };
    const Row rows[] = {{0, 1, 0, 0, 0},     {4500, 1, 0, 0, 1},  {9000, 0, 0, 0, 1},  {13500, 0, 1, 0, 1},
                        {18000, 0, 1, 0, 0}, {22500, 0, 1, 1, 0}, {27000, 0, 0, 1, 0}, {31500, 1, 0, 1, 0},
                        {0xFFFFFFFF, 0, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pov);
        EXPECT_EQ(HatDirections(r.pov), HeaderPovBits(r.up, r.down, r.left, r.right));
    }
}
