// The byte image of a slot and of the section, as the other process sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "padmap/PadMap.h"

namespace {
struct FieldCase {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;  // little-endian image of the value
    std::function<void(PadSlot&)> set;
};

const FieldCase kFields[] = {
    {"disabled", 3, {0x01}, [](PadSlot& s) { s.disabled = 1; }},
    {"packet", 4, {0x78, 0x56, 0x34, 0x12}, [](PadSlot& s) { s.packet = 0x12345678; }},
    {"thumbLX", 8, {0x18, 0xFC}, [](PadSlot& s) { s.thumbLX = -1000; }},
    {"thumbLY", 10, {0xE8, 0x03}, [](PadSlot& s) { s.thumbLY = 1000; }},
    {"thumbRX", 14, {0x0C, 0xFE}, [](PadSlot& s) { s.thumbRX = -500; }},
    {"thumbRY", 16, {0xF4, 0x01}, [](PadSlot& s) { s.thumbRY = 500; }},
    {"triggerL", 20, {0xE8, 0x03}, [](PadSlot& s) { s.triggerL = 1000; }},
    {"triggerR", 22, {0x04, 0x00}, [](PadSlot& s) { s.triggerR = 4; }},
    {"hats", 24, {0x09, 0x02, 0x04, 0x08},
     [](PadSlot& s) { s.hats[0] = 9; s.hats[1] = 2; s.hats[2] = 4; s.hats[3] = 8; }},
    {"buttons", 32, {0x01, 0x04, 0x00, 0x80}, [](PadSlot& s) { s.buttons = 0x80000401; }},
};
}  // namespace

TEST(PadMapLayout, EachFieldLandsAtItsOffsetAndNowhereElse) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        PadSlot slot{};
        c.set(slot);
        uint8_t image[sizeof(PadSlot)];
        std::memcpy(image, &slot, sizeof(slot));
        for (size_t i = 0; i < sizeof(image); ++i) {
            bool inField = i >= c.offset && i < c.offset + c.bytes.size();
            uint8_t expected = inField ? c.bytes[i - c.offset] : 0;
            EXPECT_EQ(expected, image[i]) << "byte " << i;
        }
    }
}

TEST(PadMapLayout, SlotsFollowEachOtherAndTheHeartbeatEndsTheSection) {
    PadMap map{};
    for (int i = 0; i < kPadCount; ++i) map.slots[i].packet = 0x11u * (i + 1);
    map.heartbeat = 0xA1B2C3D4;
    uint8_t image[sizeof(PadMap)];
    std::memcpy(image, &map, sizeof(map));
    for (int i = 0; i < kPadCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0x11u * (i + 1), image[40 * i + 4]);
    }
    const uint8_t heartbeat[] = {0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(0, std::memcmp(heartbeat, image + 160, 4));
    EXPECT_EQ(164u, sizeof(image));
}

TEST(PadMapLayout, ReadSlotCopiesEveryMeaningfulField) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        PadSlot source{};
        c.set(source);
        PadSlot copy = ReadSlot(source);
        EXPECT_EQ(0, std::memcmp(&source, &copy, sizeof(PadSlot)));
    }
}

TEST(PadMapLayout, ReadSlotLeavesTheReservedBytesOut) {
    PadSlot source;
    std::memset(&source, 0xFF, sizeof(source));
    PadSlot copy = ReadSlot(source);
    EXPECT_EQ(0, copy.reserved0[0] | copy.reserved0[1] | copy.reserved0[2]);
    EXPECT_EQ(0, copy.reserved1 | copy.reserved2);
    EXPECT_EQ(0u, copy.reserved3 | copy.reserved4);
    EXPECT_EQ(0xFFFFFFFFu, copy.buttons);
}
