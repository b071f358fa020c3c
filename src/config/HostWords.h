#pragma once
#include <cstdint>

// Decoders of the packed 32-bit words a host passes to the configuration
// exports. Plain functions without Windows calls: the records store what
// these return, and the engine reads only the decoded fields. The bit
// layouts are documented for hosts in include/orvane/OrvaneRun.h.

// ---- Page words ---------------------------------------------------------

// Classification of a stick pair on a page. Sector and sector-wide behave
// alike in the engine; only the diagonal mode classifies differently.
enum PairMode : int32_t { PairOff = 0, PairSector = 1, PairDiagonal = 2, PairSectorWide = 3 };

struct PairSettings {
    int32_t mode;      // PairMode
    int32_t span;      // tenths of a degree
    int32_t diagonal;  // tenths of a degree
};

// Mode number (bits 24-27 of a pair word): 1-2 sector, 3-6 diagonal,
// 7-10 sector-wide, anything else off.
PairMode DecodePairMode(uint32_t modeNumber);
PairSettings DecodePairWord(uint32_t word);

struct TwoTimes {
    uint16_t first;   // bits 0-15
    uint16_t second;  // bits 16-31
};
// Hold word (holdTime1, holdTime2) and timing word (outputDelay, outputPeriod).
TwoTimes DecodeTimesWord(uint32_t word);

struct Thresholds {
    int32_t first;   // byte 0 times 10: 0..2550
    int32_t second;  // byte 1 times 10
};
Thresholds DecodeThresholdWord(uint32_t word);

// The hat8Way word keeps its low byte.
constexpr uint8_t DecodeHat8WayWord(uint32_t word) { return static_cast<uint8_t>(word & 0xFF); }

// ---- Action word --------------------------------------------------------

constexpr uint32_t KindKeys = 1;
constexpr uint32_t KindMouse = 8;

constexpr uint32_t ModePlain = 0;
constexpr uint32_t ModeRepeat = 1;
constexpr uint32_t ModeToggle = 2;
constexpr uint32_t ModeDelayedStop = 3;
constexpr uint32_t ModeLatch = 4;
constexpr uint32_t ModeOnRelease = 5;
constexpr uint32_t ModeLatchToggle = 6;
constexpr uint32_t ModeLatchOnRelease = 7;
constexpr uint32_t ModeTap = 8;
constexpr uint32_t ModeDuty = 9;

constexpr uint32_t SpecialNone = 0;
constexpr uint32_t SpecialPress = 1;
constexpr uint32_t SpecialPage = 2;
constexpr uint32_t SpecialLaunch = 3;

// The two-bit select fields are stored shifted down: bit 0 concerns
// condition 1 (or step 1 for the cycle select), bit 1 condition 2 (step 2).
constexpr uint32_t SelectFirst = 1;
constexpr uint32_t SelectSecond = 2;

struct ActionFields {
    uint32_t kind;             // bits 0-7, any value
    uint32_t outputMode;       // bits 8-11; 0 and 10-15 act as plain
    uint32_t holdSelect;       // bits 12-13
    uint32_t thresholdSelect;  // bits 14-15
    uint32_t modifierSelect;   // bits 16-17
    uint32_t cycleSelect;      // bits 18-19
    uint32_t specialStep;      // bits 20-21: 0 none, 1-3 step 0-2
    uint32_t special;          // bits 22-23
    bool stepSound;            // bit 24
    bool specialSound;         // bit 25
    uint32_t acceleration;     // bits 26-27 plus 1: 1..4
    bool usePosition;          // bit 28
};
ActionFields DecodeActionWord(uint32_t word);

// ---- Link word ----------------------------------------------------------

struct LinkFields {
    uint32_t modifier1Code;  // button number of byte 0 as n * 0x10000; 0 none
    uint32_t modifier2Code;  // byte 1, likewise
    uint32_t targetCode;     // byte 2, likewise
    int32_t targetPage;      // byte 3: page index
};
LinkFields DecodeLinkWord(uint32_t word);

// ---- Step parameters ----------------------------------------------------

// Four virtual-key codes pressed together, byte 0 first; 0 = none.
struct KeySet {
    uint8_t keys[4];
};
KeySet DecodeKeySet(uint32_t word);

constexpr uint32_t MouseLeft = 0x01;
constexpr uint32_t MouseMiddle = 0x02;
constexpr uint32_t MouseRight = 0x04;
constexpr uint32_t MouseExtra1 = 0x08;
constexpr uint32_t MouseExtra2 = 0x10;

struct MouseBlock {
    int32_t moveX;           // bits 0-5, signed -32..31
    int32_t moveY;           // bits 6-11
    int32_t wheelH;          // bits 12-17
    int32_t wheelV;          // bits 18-23
    uint32_t mouseButtons;   // bits 24-28 shifted down: Mouse* masks
    bool confine;            // bit 29, as given; meaningful only with movement
    bool centre;             // bit 30, as given; meaningful only with confine
};
// Two's complement of a 6-bit field: bit 5 set means f - 64.
constexpr int32_t SignedSixBits(uint32_t field) {
    return (field & 0x20) ? static_cast<int32_t>(field & 0x3F) - 64 : static_cast<int32_t>(field & 0x3F);
}
MouseBlock DecodeMouseBlock(uint32_t word);

// ---- Position word ------------------------------------------------------

struct Position {
    int32_t x;  // bits 0-15 minus 1; -1 means no position
    int32_t y;  // bits 16-31 minus 1
};
Position DecodePositionWord(uint32_t word);

// ---- Timing word of a function -------------------------------------------

// Bits 0-15: the time the trigger must stay active before the function starts.
constexpr uint16_t DecodeDelayMs(uint32_t timingWord) { return static_cast<uint16_t>(timingWord & 0xFFFF); }
