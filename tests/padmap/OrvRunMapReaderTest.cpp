// The read-only side: open, liveness by heartbeat, close.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "padmap/OrvRunMap.h"
#include "ScriptedSection.h"

TEST(OrvRunMapReader, OpenFailsAndHoldsNothingWithoutAnEngine) {
    OrvRunMap reader;
    EXPECT_FALSE(reader.OpenMap());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.MapAlive());
}

TEST(OrvRunMapReader, ViewIsReadOnly) {
    ScriptedSection section;
    ASSERT_TRUE(section.Ok());
    section.Slot(1).buttons = 0x5;
    OrvRunMap reader;
    ASSERT_TRUE(reader.OpenMap());
    EXPECT_EQ(0x5u, reader.View()->slots[1].buttons);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_TRUE(VirtualQuery(const_cast<PadMap*>(reader.View()), &info, sizeof(info)));
    EXPECT_EQ(static_cast<DWORD>(PAGE_READONLY), info.Protect);
}

namespace {
// One liveness check: advance the clock by `afterMs`, optionally beat, check.
struct AliveStep {
    DWORD afterMs;
    int beats;
    bool alive;
};

struct AliveCase {
    const char* name;
    std::vector<AliveStep> steps;
};

const AliveCase kAliveCases[] = {
    {"inside 100 ms the section is not even read", {{99, 0, true}, {0, 0, true}}},
    {"a beating writer stays alive", {{100, 1, true}, {100, 2, true}, {150, 3, true}}},
    // A fresh holder has seen no value yet, so the first look at a frozen
    // counter still passes; the second one catches it.
    {"frozen from the start: gone at the second check", {{100, 1, true}, {100, 0, false}}},
    {"writer stops after beating", {{100, 2, true}, {120, 1, true}, {100, 0, false}}},
    {"quick checks in between do not count as checks", {{100, 1, true}, {60, 0, true}, {39, 0, true}, {1, 0, false}}},
};
}  // namespace

TEST(OrvRunMapReader, MapAliveFollowsTheHeartbeat) {
    for (const AliveCase& c : kAliveCases) {
        SCOPED_TRACE(c.name);
        ScriptedSection section;
        ASSERT_TRUE(section.Ok());
        OrvRunMap reader;
        reader.SetClock(&FakeClock::Read);
        FakeClock::now = 1000;
        ASSERT_TRUE(reader.OpenMap());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            FakeClock::now += c.steps[i].afterMs;
            for (int b = 0; b < c.steps[i].beats; ++b) section.Beat();
            EXPECT_EQ(c.steps[i].alive, reader.MapAlive());
        }
    }
}

TEST(OrvRunMapReader, LivenessSurvivesTheClockWrap) {
    ScriptedSection section;
    ASSERT_TRUE(section.Ok());
    OrvRunMap reader;
    reader.SetClock(&FakeClock::Read);
    FakeClock::now = 0xFFFFFFF0u;
    ASSERT_TRUE(reader.OpenMap());
    FakeClock::now = 50;  // 65 ms later, one less across the wrap
    EXPECT_TRUE(reader.MapAlive());
    FakeClock::now = 0xFFFFFFF0u + 101;  // 100 ms
    section.Beat();
    EXPECT_TRUE(reader.MapAlive());
    EXPECT_EQ(1u, reader.LastHeartbeat());
}

TEST(OrvRunMapReader, CloseKeepsTheLastHeartbeatSeen) {
    ScriptedSection section;
    ASSERT_TRUE(section.Ok());
    section.Map().heartbeat = 41;
    OrvRunMap reader;
    reader.SetClock(&FakeClock::Read);
    FakeClock::now = 1000;
    ASSERT_TRUE(reader.OpenMap());
    FakeClock::now += 100;
    ASSERT_TRUE(reader.MapAlive());
    reader.CloseMap();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.MapAlive());
    EXPECT_EQ(41u, reader.LastHeartbeat());
    // Reopened on the same frozen counter, the first check sees no change.
    ASSERT_TRUE(reader.OpenMap());
    FakeClock::now += 100;
    EXPECT_FALSE(reader.MapAlive());
}
