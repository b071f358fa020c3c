// The proxy's logic with a scripted system library, a scripted engine
// section, a test clock and recorded sound and debug texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pad_proxy/PadProxy.h"
#include "pad_proxy/SlotToXInput.h"
#include "../padmap/ScriptedSection.h"

namespace {
// What the scripted system library answers and what it was asked.
struct FakeSystem {
    static inline DWORD result = ERROR_DEVICE_NOT_CONNECTED;
    static inline DWORD lastIndex = 0xFFFF;
    static inline DWORD calls = 0;
    static inline DWORD args[4] = {};

    static void Reset(DWORD r) {
        result = r;
        lastIndex = 0xFFFF;
        calls = 0;
        std::memset(args, 0, sizeof(args));
    }
    static DWORD WINAPI GetState(DWORD i, XINPUT_STATE* s) {
        ++calls;
        lastIndex = i;
        // A failing system call leaves garbage behind, as some do.
        std::memset(s, result == ERROR_SUCCESS ? 0x11 : 0xEE, sizeof(*s));
        return result;
    }
    static DWORD WINAPI SetState(DWORD i, XINPUT_VIBRATION*) { ++calls; lastIndex = i; return result; }
    static DWORD WINAPI GetCaps(DWORD i, DWORD, XINPUT_CAPABILITIES*) { ++calls; lastIndex = i; return result; }
    static DWORD WINAPI GetGuids(DWORD, GUID*, GUID*) { ++calls; return result; }
    static void WINAPI Enable(BOOL on) { ++calls; args[0] = on; }
    static DWORD WINAPI GetAudio(DWORD, wchar_t*, UINT*, wchar_t*, UINT*) { ++calls; return result; }
    static DWORD WINAPI GetBattery(DWORD, BYTE, XINPUT_BATTERY_INFORMATION*) { ++calls; return result; }
    static DWORD WINAPI GetKeystroke(DWORD, DWORD, XINPUT_KEYSTROKE*) { ++calls; return result; }
    static DWORD WINAPI Ord1(DWORD a) { ++calls; args[0] = a; return result; }
    static DWORD WINAPI Ord2(DWORD a, DWORD b) { ++calls; args[0] = a; args[1] = b; return result; }
    static DWORD WINAPI Ord3(DWORD a, DWORD b, DWORD c) { ++calls; args[0] = a; args[1] = b; args[2] = c; return result; }
    static DWORD WINAPI Ord4(DWORD a, DWORD b, DWORD c, DWORD d) {
        ++calls; args[0] = a; args[1] = b; args[2] = c; args[3] = d; return result;
    }

    static SystemXInput Table() {
        SystemXInput t;
        t.getState = &GetState;
        t.setState = &SetState;
        t.getCapabilities = &GetCaps;
        t.getDSoundGuids = &GetGuids;
        t.enable = &Enable;
        t.getAudioIds = &GetAudio;
        t.getBattery = &GetBattery;
        t.getKeystroke = &GetKeystroke;
        t.ordinal101 = &Ord3;
        t.ordinal102 = &Ord1;
        t.ordinal103 = &Ord1;
        t.ordinal104 = &Ord2;
        t.ordinal108 = &Ord4;
        return t;
    }
};

struct Recorder {
    static inline std::vector<std::wstring> texts;
    static inline std::vector<std::wstring> sounds;
    static inline std::vector<DWORD> soundFlags;
    static inline std::vector<bool> soundModuleNull;
    static void Reset() { texts.clear(); sounds.clear(); soundFlags.clear(); soundModuleNull.clear(); }
    static BOOL WINAPI Play(LPCWSTR file, HMODULE module, DWORD flags) {
        sounds.push_back(file ? file : L"");
        soundFlags.push_back(flags);
        soundModuleNull.push_back(module == nullptr);
        return TRUE;
    }
    static void WINAPI Text(LPCWSTR text) { texts.push_back(text); }
};

class Proxy : public testing::Test {
protected:
    void SetUp() override {
        FakeSystem::Reset(ERROR_DEVICE_NOT_CONNECTED);
        Recorder::Reset();
        FakeClock::now = 10000;
        ProxyOutputs outputs;
        outputs.playSound = &Recorder::Play;
        outputs.debugText = &Recorder::Text;
        outputs.clock = &FakeClock::Read;
        proxy.SetOutputs(outputs);
        proxy.System() = FakeSystem::Table();
    }
    void TearDown() override { proxy.Detach(false); }

    XINPUT_STATE Query(DWORD index, DWORD* result = nullptr) {
        XINPUT_STATE s;
        std::memset(&s, 0x5A, sizeof(s));
        DWORD r = proxy.GetState(index, &s);
        if (result) *result = r;
        return s;
    }
    static bool IsZero(const XINPUT_STATE& s) {
        XINPUT_STATE zero{};
        return std::memcmp(&zero, &s, sizeof(s)) == 0;
    }
    PadProxy proxy;
};
}  // namespace

TEST_F(Proxy, WithoutEngineAFailingPadLooksConnectedAndIdle) {
    DWORD r = 0xFFFF;
    XINPUT_STATE s = Query(0, &r);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), r);
    EXPECT_TRUE(IsZero(s));
    EXPECT_EQ(1u, FakeSystem::calls);
    EXPECT_FALSE(proxy.MapOpen());
    EXPECT_TRUE(Recorder::sounds.empty());
    EXPECT_TRUE(Recorder::texts.empty());
}

TEST_F(Proxy, WithoutEngineARealPadIsPassedThrough) {
    FakeSystem::Reset(ERROR_SUCCESS);
    DWORD r = 0xFFFF;
    XINPUT_STATE s = Query(2, &r);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), r);
    EXPECT_EQ(0x11111111u, s.dwPacketNumber);
    EXPECT_EQ(2u, FakeSystem::lastIndex);
}

TEST_F(Proxy, FirstQueryWithEngineOpensOnceWithSoundAndText) {
    ScriptedSection engine;
    ASSERT_TRUE(engine.Ok());
    engine.Slot(0).buttons = 1;
    engine.Slot(0).packet = 9;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        DWORD r = 0xFFFF;
        XINPUT_STATE s = Query(0, &r);
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), r);
        EXPECT_EQ(9u, s.dwPacketNumber);
        EXPECT_EQ(0x1000, s.Gamepad.wButtons);
    }
    EXPECT_EQ(0u, FakeSystem::calls);  // the real pad of a served index is not consulted
    ASSERT_EQ(1u, Recorder::sounds.size());
    EXPECT_EQ(L"C:\\Windows\\Media\\ding.wav", Recorder::sounds[0]);
    EXPECT_EQ(0x00020001u, Recorder::soundFlags[0]);
    EXPECT_TRUE(Recorder::soundModuleNull[0]);
    ASSERT_EQ(1u, Recorder::texts.size());
    EXPECT_EQ(L"OrvanePad: create map.\r\n", Recorder::texts[0]);
}

TEST_F(Proxy, EveryIndexOfTheSectionIsServedAndIndexFourForwarded) {
    ScriptedSection engine;
    ASSERT_TRUE(engine.Ok());
    for (int i = 0; i < kPadCount; ++i) {
        engine.Slot(i).packet = 100 + i;
        engine.Slot(i).thumbLX = static_cast<int16_t>(-1000 + 500 * i);
    }
    const int16_t expectedLX[] = {-32768, -16384, 0, 16383};
    for (int i = 0; i < kPadCount; ++i) {
        SCOPED_TRACE(i);
        XINPUT_STATE s = Query(i);
        EXPECT_EQ(100u + i, s.dwPacketNumber);
        EXPECT_EQ(expectedLX[i], s.Gamepad.sThumbLX);
    }
    EXPECT_EQ(0u, FakeSystem::calls);
    for (DWORD index : {4u, 5u, 0xFFu}) {
        SCOPED_TRACE(index);
        DWORD r = 0xFFFF;
        XINPUT_STATE s = Query(index, &r);
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), r);
        EXPECT_TRUE(IsZero(s));
        EXPECT_EQ(index, FakeSystem::lastIndex);
    }
}

TEST_F(Proxy, DisabledSlotsAreAnsweredByTheRealPads) {
    ScriptedSection engine;
    ASSERT_TRUE(engine.Ok());
    engine.Slot(1).buttons = 1;
    engine.Slot(1).packet = 5;
    EXPECT_EQ(5u, Query(1).dwPacketNumber);
    for (int i = 0; i < kPadCount; ++i) engine.Slot(i).disabled = 1;
    XINPUT_STATE s = Query(1);
    EXPECT_TRUE(IsZero(s));
    EXPECT_EQ(1u, FakeSystem::calls);
    EXPECT_TRUE(proxy.MapOpen());  // the engine still beats: the view stays
    engine.Slot(1).disabled = 0;
    EXPECT_EQ(5u, Query(1).dwPacketNumber);
}

TEST_F(Proxy, EngineGoneIsReleasedAtTheSecondCheckAndReopenedWhenItBeatsAgain) {
    ScriptedSection engine;
    ASSERT_TRUE(engine.Ok());
    engine.Slot(0).packet = 3;
    engine.Map().heartbeat = 10;
    EXPECT_EQ(3u, Query(0).dwPacketNumber);  // opened
    FakeClock::now += 100;
    engine.Beat();
    EXPECT_EQ(3u, Query(0).dwPacketNumber);  // alive: first check sees 11
    // The engine stops beating.
    FakeClock::now += 99;
    EXPECT_EQ(3u, Query(0).dwPacketNumber);  // no check yet
    FakeClock::now += 1;
    DWORD before = FakeSystem::calls;
    EXPECT_TRUE(IsZero(Query(0)));  // this check sees 11 again: released, forwarded
    EXPECT_EQ(before + 1, FakeSystem::calls);
    EXPECT_FALSE(proxy.MapOpen());
    ASSERT_EQ(2u, Recorder::texts.size());
    EXPECT_EQ(L"OrvanePad: release map.\r\n", Recorder::texts[1]);

    // The test still holds the section, as another game would: its frozen
    // counter is not taken for a live engine.
    for (int i = 0; i < 3; ++i) {
        FakeClock::now += 100;
        EXPECT_TRUE(IsZero(Query(0)));
    }
    EXPECT_EQ(1u, Recorder::sounds.size());
    EXPECT_EQ(2u, Recorder::texts.size());

    engine.Beat();  // the engine is back
    FakeClock::now += PadProxy::kOpenRetryMs;
    EXPECT_EQ(3u, Query(0).dwPacketNumber);
    EXPECT_TRUE(proxy.MapOpen());
    EXPECT_EQ(2u, Recorder::sounds.size());
    ASSERT_EQ(3u, Recorder::texts.size());
    EXPECT_EQ(L"OrvanePad: create map.\r\n", Recorder::texts[2]);
}

TEST_F(Proxy, ASectionThatDisappearsIsReopenedFreshWhenTheEngineReturns) {
    {
        ScriptedSection engine;
        ASSERT_TRUE(engine.Ok());
        engine.Map().heartbeat = 4;
        Query(0);
        FakeClock::now += 100;
        Query(0);  // sees 4: new to it
        FakeClock::now += 100;
        Query(0);  // sees 4 again: released
        EXPECT_FALSE(proxy.MapOpen());
    }
    EXPECT_TRUE(IsZero(Query(0)));  // no section at all
    ScriptedSection restarted;  // a new engine: zeroed, counting from 0
    ASSERT_TRUE(restarted.Ok());
    restarted.Slot(0).packet = 1;
    FakeClock::now += PadProxy::kOpenRetryMs;
    EXPECT_EQ(1u, Query(0).dwPacketNumber);
    EXPECT_EQ(2u, Recorder::sounds.size());
}

TEST_F(Proxy, WithoutEngineTheSectionIsLookedForAtMostEveryHundredMs) {
    EXPECT_TRUE(IsZero(Query(0)));  // looked for: not there
    ScriptedSection engine;
    ASSERT_TRUE(engine.Ok());
    engine.Slot(0).packet = 8;
    FakeClock::now += PadProxy::kOpenRetryMs - 1;
    EXPECT_TRUE(IsZero(Query(0)));
    EXPECT_TRUE(Recorder::sounds.empty());
    FakeClock::now += 1;
    EXPECT_EQ(8u, Query(0).dwPacketNumber);
    EXPECT_EQ(1u, Recorder::sounds.size());
}

TEST_F(Proxy, MissingSystemStateEntry) {
    proxy.System().getState = nullptr;
    DWORD r = 0;
    Query(0, &r);
    EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), r);
    ScriptedSection engine;  // served pads need no system library
    ASSERT_TRUE(engine.Ok());
    FakeClock::now += PadProxy::kOpenRetryMs;
    Query(0, &r);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), r);
    Query(4, &r);
    EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), r);
}

TEST_F(Proxy, NullStateIsRejectedOnEveryPath) {
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_ARGUMENTS), proxy.GetState(0, nullptr));
    ScriptedSection engine;
    ASSERT_TRUE(engine.Ok());
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_ARGUMENTS), proxy.GetState(0, nullptr));
    EXPECT_EQ(0u, FakeSystem::calls);
}

TEST_F(Proxy, SetStateZeroesTheMotorsOfAFailingPad) {
    struct Row { DWORD system; WORD left, right; };
    const Row rows[] = {{ERROR_SUCCESS, 1000, 2000}, {ERROR_DEVICE_NOT_CONNECTED, 0, 0}, {ERROR_BAD_ARGUMENTS, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.system);
        FakeSystem::Reset(row.system);
        XINPUT_VIBRATION v{1000, 2000};
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.SetState(1, &v));
        EXPECT_EQ(row.left, v.wLeftMotorSpeed);
        EXPECT_EQ(row.right, v.wRightMotorSpeed);
    }
    FakeSystem::Reset(ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.SetState(1, nullptr));
}

TEST_F(Proxy, CapabilitiesOfAFailingPad) {
    struct Row { DWORD system; DWORD flags; DWORD expected; bool standard; };
    const Row rows[] = {
        {ERROR_SUCCESS, 0, ERROR_SUCCESS, false},
        {ERROR_DEVICE_NOT_CONNECTED, 0, ERROR_DEVICE_NOT_CONNECTED, true},
        {ERROR_DEVICE_NOT_CONNECTED, XINPUT_FLAG_GAMEPAD, ERROR_DEVICE_NOT_CONNECTED, true},
        {ERROR_BAD_ARGUMENTS, 0, ERROR_DEVICE_NOT_CONNECTED, true},
        {ERROR_DEVICE_NOT_CONNECTED, 2, ERROR_DEVICE_NOT_CONNECTED, false},
        {ERROR_BAD_ARGUMENTS, 4, ERROR_BAD_ARGUMENTS, false},
    };
    XINPUT_CAPABILITIES standard;
    StandardCapabilities(&standard);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.system << " flags " << row.flags);
        FakeSystem::Reset(row.system);
        XINPUT_CAPABILITIES caps;
        std::memset(&caps, 0x33, sizeof(caps));
        EXPECT_EQ(row.expected, proxy.GetCapabilities(0, row.flags, &caps));
        if (row.standard) {
            EXPECT_EQ(0, std::memcmp(&standard, &caps, sizeof(caps)));
        } else {
            EXPECT_EQ(0x33, reinterpret_cast<uint8_t*>(&caps)[0]);  // untouched
        }
    }
}

TEST_F(Proxy, BatteryOfAFailingPadIsWiredAndFull) {
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_ARGUMENTS), proxy.GetBatteryInformation(0, 0, nullptr));
    EXPECT_EQ(0u, FakeSystem::calls);
    for (DWORD system : {static_cast<DWORD>(ERROR_SUCCESS), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED)}) {
        SCOPED_TRACE(system);
        FakeSystem::Reset(system);
        XINPUT_BATTERY_INFORMATION info{7, 7};
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.GetBatteryInformation(0, 0, &info));
        EXPECT_EQ(system == ERROR_SUCCESS ? 7 : 1, info.BatteryType);
        EXPECT_EQ(system == ERROR_SUCCESS ? 7 : 3, info.BatteryLevel);
    }
}

TEST_F(Proxy, AudioIdsOfAFailingPadCountZero) {
    UINT render = 9, capture = 9;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.GetAudioDeviceIds(0, nullptr, &render, nullptr, &capture));
    EXPECT_EQ(0u, render);
    EXPECT_EQ(0u, capture);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.GetAudioDeviceIds(0, nullptr, nullptr, nullptr, &capture));
    FakeSystem::Reset(ERROR_SUCCESS);
    render = capture = 9;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.GetAudioDeviceIds(0, nullptr, &render, nullptr, &capture));
    EXPECT_EQ(9u, render);
}

TEST_F(Proxy, GuidsKeystrokeEnableAndOrdinalsForward) {
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), proxy.GetDSoundAudioDeviceGuids(0, nullptr, nullptr));
    XINPUT_KEYSTROKE key{};
    FakeSystem::Reset(ERROR_EMPTY);
    EXPECT_EQ(static_cast<DWORD>(ERROR_EMPTY), proxy.GetKeystroke(0, 0, &key));
    proxy.Enable(TRUE);
    EXPECT_EQ(1u, FakeSystem::args[0]);
    FakeSystem::Reset(1234);
    EXPECT_EQ(1234u, proxy.Ordinal101(1, 2, 3));
    EXPECT_EQ(3u, FakeSystem::args[2]);
    EXPECT_EQ(1234u, proxy.Ordinal102(7));
    EXPECT_EQ(7u, FakeSystem::args[0]);
    EXPECT_EQ(1234u, proxy.Ordinal103(8));
    EXPECT_EQ(8u, FakeSystem::args[0]);
    EXPECT_EQ(1234u, proxy.Ordinal104(5, 6));
    EXPECT_EQ(6u, FakeSystem::args[1]);
    EXPECT_EQ(1234u, proxy.Ordinal108(1, 2, 3, 4));
    EXPECT_EQ(4u, FakeSystem::args[3]);
}

TEST_F(Proxy, EveryMissingSystemEntryAnswersNotConnected) {
    proxy.System() = SystemXInput{};
    const DWORD dnc = ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_VIBRATION v{};
    XINPUT_CAPABILITIES caps{};
    XINPUT_BATTERY_INFORMATION info{};
    XINPUT_KEYSTROKE key{};
    UINT count = 0;
    EXPECT_EQ(dnc, proxy.SetState(0, &v));
    EXPECT_EQ(dnc, proxy.GetCapabilities(0, 0, &caps));
    EXPECT_EQ(dnc, proxy.GetDSoundAudioDeviceGuids(0, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_ARGUMENTS), proxy.GetBatteryInformation(0, 0, nullptr));
    EXPECT_EQ(dnc, proxy.GetBatteryInformation(0, 0, &info));
    EXPECT_EQ(dnc, proxy.GetKeystroke(0, 0, &key));
    EXPECT_EQ(dnc, proxy.GetAudioDeviceIds(0, nullptr, &count, nullptr, &count));
    EXPECT_EQ(dnc, proxy.Ordinal101(0, 0, 0));
    EXPECT_EQ(dnc, proxy.Ordinal102(0));
    EXPECT_EQ(dnc, proxy.Ordinal103(0));
    EXPECT_EQ(dnc, proxy.Ordinal104(0, 0));
    EXPECT_EQ(dnc, proxy.Ordinal108(0, 0, 0, 0));
    proxy.Enable(FALSE);  // returns nothing and must not call through null
}

TEST(SystemPath, OwnFileNameInTheSystemDirectory) {
    struct Row { const wchar_t* dir; const wchar_t* own; bool ok; const wchar_t* expected; };
    const Row rows[] = {
        {L"C:\\windows\\system32", L"D:\\Games\\Foo\\XInput1_3.dll", true, L"C:\\windows\\system32\\XInput1_3.dll"},
        {L"C:\\windows\\system32", L"\\\\server\\share\\xinput9_1_0.dll", true, L"C:\\windows\\system32\\xinput9_1_0.dll"},
        {L"C:\\windows\\system32", L"xinput1_3.dll", false, L""},
        {L"C:\\windows\\system32", L"D:/games/xinput1_3.dll", false, L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.own);
        wchar_t out[kPathLimit] = {};
        EXPECT_EQ(r.ok, SystemPathFor(r.dir, r.own, out));
        if (r.ok) {
            EXPECT_STREQ(r.expected, out);
        }
    }
    std::wstring longName(250, L'x');
    wchar_t out[kPathLimit] = {};
    EXPECT_FALSE(SystemPathFor(L"C:\\windows\\system32", (L"D:\\" + longName).c_str(), out));
}
