// The runtime's part of OrvMain: the pad section opened by Begin, switched
// by Control, closed by End.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedSection.h"
#include "frame/Callbacks.h"
#include "main/OrvMain.h"
#include "padmap/OrvRunMap.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"

namespace {
std::vector<std::wstring> g_status;
int32_t ORV_CALLBACK RecordStatus(const wchar_t* text) {
    g_status.push_back(text);
    return 0;
}

class Runtime : public testing::Test {
protected:
    void SetUp() override {
        g_status.clear();
    }
    ScopedSeam<decltype(CallbackRegistry::status)> status{Callbacks().status, &RecordStatus};

    // A game's view, opened while the engine runs.
    static bool Attach(OrvRunMap& reader) { return reader.OpenMap(); }
};
}  // namespace

TEST_F(Runtime, BeginOpensABeatingSectionAndEndClosesIt) {
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    EXPECT_TRUE(engine.runtime.IsRunning());
    OrvRunMap reader;
    ASSERT_TRUE(Attach(reader));
    EXPECT_TRUE(WaitFor([&] { return reader.Heartbeat() >= 2; }));
    EXPECT_TRUE(engine.End());
    EXPECT_FALSE(engine.runtime.IsRunning());
    EXPECT_FALSE(engine.runtime.padMap.IsOpen());
    EXPECT_FALSE(engine.runtime.padMap.HeartbeatRunning());
    reader.CloseMap();
    EXPECT_FALSE(reader.OpenMap());  // the engine let go of it
    EXPECT_TRUE(g_status.empty());
}

TEST_F(Runtime, SecondBeginLeavesTheRunningSectionAlone) {
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    engine.runtime.padMap.WriteButtons(1, 0x7);
    // Refused at its first step, before the runtime is reached.
    EXPECT_FALSE(engine.Begin());
    // A second open would have cleared the slots.
    EXPECT_EQ(0x7u, engine.runtime.padMap.View()->slots[1].buttons);
    engine.End();
}

TEST_F(Runtime, BeginReportsARuntimeThatCannotStart) {
    HANDLE squatter = CreateMutexW(nullptr, FALSE, kPadMapName);
    ASSERT_TRUE(squatter);
    OrvMain engine;
    EXPECT_FALSE(engine.Begin());
    EXPECT_FALSE(engine.IsStarted());
    EXPECT_FALSE(engine.runtime.IsRunning());
    EXPECT_FALSE(engine.runtime.padMap.IsOpen());
    ASSERT_EQ(1u, g_status.size());
    EXPECT_EQ(L"cannot start runtime.", g_status[0]);
    CloseHandle(squatter);
    engine.End();
    EXPECT_TRUE(engine.Begin());
    engine.End();
}

TEST_F(Runtime, ControlSwitchesTheDisabledBytesOfAllFourSlots) {
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    OrvRunMap reader;
    ASSERT_TRUE(Attach(reader));
    struct Step { bool on; uint8_t disabled; };
    const Step steps[] = {{false, 1}, {false, 1}, {true, 0}, {false, 1}, {true, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.on);
        engine.Control(s.on);
        for (int i = 0; i < kPadCount; ++i) EXPECT_EQ(s.disabled, reader.View()->slots[i].disabled) << i;
        EXPECT_EQ(s.on, engine.engineRunning);
    }
    engine.End();
}

TEST_F(Runtime, ControlWithoutARunningEngineTouchesNoSection) {
    ScriptedSection other;  // not the engine's: nothing may write it
    ASSERT_TRUE(other.Ok());
    OrvMain engine;
    engine.Control(false);
    for (int i = 0; i < kPadCount; ++i) EXPECT_EQ(0, other.Slot(i).disabled);
}

TEST_F(Runtime, AfterEndAReaderSeesTheHeartbeatFrozen) {
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    OrvRunMap reader;
    FakeClock::now = 1000;
    reader.SetClock(&FakeClock::Read);
    ASSERT_TRUE(Attach(reader));
    ASSERT_TRUE(WaitFor([&] { return reader.Heartbeat() >= 1; }));
    FakeClock::now += 100;
    EXPECT_TRUE(reader.MapAlive());
    engine.End();
    FakeClock::now += 100;
    reader.MapAlive();  // may still see the last beats before End
    FakeClock::now += 100;
    EXPECT_FALSE(reader.MapAlive());
}
