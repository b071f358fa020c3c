// The engine side of the pad section: open, clear, beat, write, close.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "padmap/OrvRunMap.h"
#include "ScriptedSection.h"
#include "support/WaitFor.h"

namespace {
// A second, read-only view as a game would hold it.
struct Peek {
    Peek() {
        mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kPadMapName);
        if (mapping) map = static_cast<const PadMap*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(PadMap)));
    }
    ~Peek() {
        if (map) UnmapViewOfFile(const_cast<const PadMap*>(map));
        if (mapping) CloseHandle(mapping);
    }
    HANDLE mapping = nullptr;
    const volatile PadMap* map = nullptr;
};

bool SectionExists() {
    HANDLE h = OpenFileMappingW(FILE_MAP_READ, FALSE, kPadMapName);
    if (h) CloseHandle(h);
    return h != nullptr;
}
}  // namespace

TEST(OrvRunMapWriter, OpenCreatesASectionOfFourPadsAtRest) {
    OrvRunMap map;
    ASSERT_TRUE(map.OpenForWriting());
    EXPECT_TRUE(map.IsOpen());
    EXPECT_TRUE(map.HeartbeatRunning());
    Peek peek;
    ASSERT_TRUE(peek.map);
    for (int i = 0; i < kPadCount; ++i) {
        SCOPED_TRACE(i);
        PadSlot zero{};
        PadSlot slot = ReadSlot(peek.map->slots[i]);
        EXPECT_EQ(0, std::memcmp(&zero, &slot, sizeof(slot)));
    }
}

TEST(OrvRunMapWriter, OpenClearsASectionAnotherProcessStillHolds) {
    ScriptedSection stale;
    ASSERT_TRUE(stale.Ok());
    std::memset(&stale.Map(), 0xAB, sizeof(PadMap));
    OrvRunMap map;
    ASSERT_TRUE(map.OpenForWriting());
    // Both views show the one section; everything but the running heartbeat is 0.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&stale.Map());
    for (size_t i = 0; i < 160; ++i) ASSERT_EQ(0, bytes[i]) << "byte " << i;
    EXPECT_LT(stale.Map().heartbeat, 1000u);
}

TEST(OrvRunMapWriter, HeartbeatAdvancesWhileOpenAndStopsAtClose) {
    OrvRunMap map;
    ASSERT_TRUE(map.OpenForWriting());
    Peek peek;
    ASSERT_TRUE(peek.map);
    EXPECT_TRUE(WaitFor([&] { return peek.map->heartbeat >= 3; }));
    map.CloseMap();
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(map.HeartbeatRunning());
    EXPECT_EQ(0u, map.Heartbeat());
    // The game's handle keeps the section; with the writer's thread joined
    // the counter it reads is final.
    uint32_t frozen = peek.map->heartbeat;
    EXPECT_GE(frozen, 3u);
    OrvRunMap reader;
    FakeClock::now = 5000;
    reader.SetClock(&FakeClock::Read);
    ASSERT_TRUE(reader.OpenMap());
    FakeClock::now += 100;
    EXPECT_TRUE(reader.MapAlive());  // first look: the value is new to it
    FakeClock::now += 100;
    EXPECT_FALSE(reader.MapAlive());
    EXPECT_EQ(frozen, reader.LastHeartbeat());
}

TEST(OrvRunMapWriter, CloseLetsTheSectionGoWhenNobodyElseHoldsIt) {
    {
        OrvRunMap map;
        ASSERT_TRUE(map.OpenForWriting());
        EXPECT_TRUE(SectionExists());
        map.CloseMap();
        EXPECT_FALSE(SectionExists());
        ASSERT_TRUE(map.OpenForWriting());
    }
    EXPECT_FALSE(SectionExists());  // the destructor closes
}

TEST(OrvRunMapWriter, OpenFailureLeavesNothingOpen) {
    // Another kind of object under the section's name makes the create fail.
    HANDLE squatter = CreateMutexW(nullptr, FALSE, kPadMapName);
    ASSERT_TRUE(squatter);
    OrvRunMap map;
    EXPECT_FALSE(map.OpenForWriting());
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(map.HeartbeatRunning());
    CloseHandle(squatter);
    EXPECT_TRUE(map.OpenForWriting());
}

namespace {
struct WriteStep {
    std::function<bool(OrvRunMap&)> write;
    bool changed;
    uint32_t packet;  // of slot `slot` afterwards
};

struct WriteCase {
    const char* name;
    int slot;
    std::vector<WriteStep> steps;
    std::function<void(const PadSlot&)> check;
};

std::vector<WriteCase> WriteCases() {
    return {
        {"thumbs: one count per changed event, none for a repeat", 0,
         {{[](OrvRunMap& m) { return m.WriteThumbs(0, 100, -200, 300, -400); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteThumbs(0, 100, -200, 300, -400); }, false, 1},
          {[](OrvRunMap& m) { return m.WriteThumbs(0, 100, -200, 300, 0); }, true, 2}},
         [](const PadSlot& s) {
             EXPECT_EQ(100, s.thumbLX); EXPECT_EQ(-200, s.thumbLY);
             EXPECT_EQ(300, s.thumbRX); EXPECT_EQ(0, s.thumbRY);
         }},
        {"thumbs: values truncated to 16 bits", 1,
         {{[](OrvRunMap& m) { return m.WriteThumbs(1, 70000, 65536, -1, 0); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteThumbs(1, 4464, 0, 65535, 0); }, false, 1}},
         [](const PadSlot& s) { EXPECT_EQ(4464, s.thumbLX); EXPECT_EQ(0, s.thumbLY); EXPECT_EQ(-1, s.thumbRX); }},
        {"one stick: its own two fields, the other stick kept", 2,
         {{[](OrvRunMap& m) { return m.WriteThumbs(2, 1, 2, 3, 4); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteStickThumbs(2, 1, 30, 40); }, true, 2},
          {[](OrvRunMap& m) { return m.WriteStickThumbs(2, 1, 30, 40); }, false, 2},
          {[](OrvRunMap& m) { return m.WriteStickThumbs(2, 0, -10, -20); }, true, 3},
          {[](OrvRunMap& m) { return m.WriteStickThumbs(2, 2, 9, 9); }, false, 3}},
         [](const PadSlot& s) {
             EXPECT_EQ(-10, s.thumbLX); EXPECT_EQ(-20, s.thumbLY);
             EXPECT_EQ(30, s.thumbRX); EXPECT_EQ(40, s.thumbRY);
         }},
        {"triggers: at or below 0 stored as 0", 2,
         {{[](OrvRunMap& m) { return m.WriteTriggers(2, -5, 0); }, false, 0},
          {[](OrvRunMap& m) { return m.WriteTriggers(2, 1000, 4); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteTriggers(2, 1000, -3); }, true, 2}},
         [](const PadSlot& s) { EXPECT_EQ(1000, s.triggerL); EXPECT_EQ(0, s.triggerR); }},
        {"hats: four bytes as one group", 3,
         {{[](OrvRunMap& m) { return m.WriteHats(3, 0x08040209); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteHats(3, 0x08040209); }, false, 1},
          {[](OrvRunMap& m) { return m.WriteHats(3, 0x08040201); }, true, 2}},
         [](const PadSlot& s) {
             EXPECT_EQ(1, s.hats[0]); EXPECT_EQ(2, s.hats[1]); EXPECT_EQ(4, s.hats[2]); EXPECT_EQ(8, s.hats[3]);
         }},
        {"buttons", 0,
         {{[](OrvRunMap& m) { return m.WriteButtons(0, 0x80000401); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteButtons(0, 0x80000401); }, false, 1},
          {[](OrvRunMap& m) { return m.WriteButtons(0, 0); }, true, 2}},
         [](const PadSlot& s) { EXPECT_EQ(0u, s.buttons); }},
        {"groups count separately", 1,
         {{[](OrvRunMap& m) { return m.WriteButtons(1, 1); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteHats(1, 1); }, true, 2},
          {[](OrvRunMap& m) { return m.WriteTriggers(1, 1, 1); }, true, 3},
          {[](OrvRunMap& m) { return m.WriteThumbs(1, 1, 1, 1, 1); }, true, 4}},
         [](const PadSlot& s) { EXPECT_EQ(1u, s.buttons); EXPECT_EQ(1, s.triggerR); }},
        {"joystick index -1 writes slot 0", 0,
         {{[](OrvRunMap& m) { return m.WriteButtons(-1, 0x10); }, true, 1},
          {[](OrvRunMap& m) { return m.WriteButtons(0, 0x10); }, false, 1}},
         [](const PadSlot& s) { EXPECT_EQ(0x10u, s.buttons); }},
    };
}
}  // namespace

TEST(OrvRunMapWriter, SlotWriteRule) {
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(c.name);
        OrvRunMap map;
        ASSERT_TRUE(map.OpenForWriting());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.steps[i].changed, c.steps[i].write(map));
            EXPECT_EQ(c.steps[i].packet, map.View()->slots[c.slot].packet);
        }
        c.check(ReadSlot(map.View()->slots[c.slot]));
        for (int other = 0; other < kPadCount; ++other) {
            if (other == c.slot) continue;
            SCOPED_TRACE(other);
            PadSlot zero{};
            PadSlot slot = ReadSlot(map.View()->slots[other]);
            EXPECT_EQ(0, std::memcmp(&zero, &slot, sizeof(slot)));
        }
    }
}

TEST(OrvRunMapWriter, IndicesOutsideTheFourPadsWriteNothing) {
    OrvRunMap map;
    ASSERT_TRUE(map.OpenForWriting());
    for (int joyId : {-2, 4, 5, 100}) {
        SCOPED_TRACE(joyId);
        EXPECT_FALSE(map.WriteButtons(joyId, 0xFF));
        EXPECT_FALSE(map.WriteThumbs(joyId, 1, 2, 3, 4));
        EXPECT_FALSE(map.WriteTriggers(joyId, 1, 2));
        EXPECT_FALSE(map.WriteHats(joyId, 1));
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(const_cast<PadMap*>(map.View()));
    for (size_t i = 0; i < 160; ++i) ASSERT_EQ(0, bytes[i]) << "byte " << i;
}

TEST(OrvRunMapWriter, ClosedMapIgnoresWrites) {
    OrvRunMap map;
    EXPECT_FALSE(map.WriteButtons(0, 1));
    map.SetDisabled(true);  // no view: nothing to do, nothing breaks
    EXPECT_FALSE(map.IsOpen());
}

TEST(OrvRunMapWriter, DisabledSwitchesAllFourSlotsAndNothingElse) {
    OrvRunMap map;
    ASSERT_TRUE(map.OpenForWriting());
    map.WriteButtons(2, 0x3);
    for (bool disabled : {true, false, true}) {
        SCOPED_TRACE(disabled);
        map.SetDisabled(disabled);
        for (int i = 0; i < kPadCount; ++i) {
            EXPECT_EQ(disabled ? 1 : 0, map.View()->slots[i].disabled);
            EXPECT_EQ(i == 2 ? 1u : 0u, map.View()->slots[i].packet);
        }
    }
    EXPECT_EQ(0x3u, map.View()->slots[2].buttons);
}
