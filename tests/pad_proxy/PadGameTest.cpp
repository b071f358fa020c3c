// A game process with OrvanePad.dll in its folder as xinput1_3.dll,
// xinput1_4.dll and xinput9_1_0.dll, Wine's XInput as the system library,
// and the engine's pad section written by an OrvRunMap in this or in
// another process. Built for both bitnesses.
#include <windows.h>
#include <tlhelp32.h>
#include <xinput.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameSide.h"
#include "padmap/OrvRunMap.h"
#include "support/ProcessCounts.h"
#include "support/WaitFor.h"

namespace {
constexpr DWORD kSuccess = ERROR_SUCCESS;
constexpr DWORD kNotConnected = ERROR_DEVICE_NOT_CONNECTED;
const wchar_t kWriterReady[] = L"OrvanePadGameTest.WriterReady";
const wchar_t kWriterStop[] = L"OrvanePadGameTest.WriterStop";

// The debug texts of this process, caught as the exception that
// OutputDebugString raises for a debugger.
struct DebugTexts {
    static inline std::mutex lock;
    static inline std::vector<std::string> texts;
    static LONG CALLBACK Catch(EXCEPTION_POINTERS* e) {
        if (e->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C &&
            e->ExceptionRecord->NumberParameters >= 2) {
            std::lock_guard<std::mutex> g(lock);
            texts.emplace_back(reinterpret_cast<const char*>(e->ExceptionRecord->ExceptionInformation[1]));
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static int Count(const std::string& text) {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (const auto& t : texts) n += t == text;
        return n;
    }
    static void Clear() {
        std::lock_guard<std::mutex> g(lock);
        texts.clear();
    }
};

const std::string kCreate = "OrvanePad: create map.\r\n";
const std::string kRelease = "OrvanePad: release map.\r\n";

bool IsZero(const XINPUT_STATE& s) {
    XINPUT_STATE zero{};
    return std::memcmp(&zero, &s, sizeof(s)) == 0;
}

XINPUT_STATE Query(GamePad& pad, DWORD index, DWORD* result = nullptr) {
    XINPUT_STATE s;
    std::memset(&s, 0x5A, sizeof(s));
    DWORD r = pad.getState(index, &s);
    if (result) *result = r;
    return s;
}

// The slot contents the writers publish, per pad, and what a game must see.
struct PadCase {
    const char* name;
    int16_t lx, ly, rx, ry, tl, tr;
    uint32_t hats, buttons;
    SHORT sLX, sLY, sRX, sRY;
    BYTE bL, bR;
    WORD wButtons;
    DWORD packet;  // write events that changed something
};

const PadCase kPads[kPadCount] = {
    {"full left, half down, bits 0 and 10", -1000, 500, 1000, -1000, 1000, 4, 0, (1u << 0) | (1u << 10),
     -32768, -16384, 32767, 32767, 255, 1, 0x1000 | 0x0400, 3},
    {"half right, hat up and right", 500, -500, 0, 0, 0, 0, 9, 0, 16383, 16383, 0, 0, 0, 0, 0x0001 | 0x0008, 2},
    {"bits 11 and up ignored, other hats ignored", 0, 0, -500, 1000, 500, 999, 0x08040200, 0xFFFFF802u,
     0, 0, -16384, -32768, 127, 254, 0x2000, 4},
    {"all eleven buttons, hat down-left", 1, -1, -1, 1, 3, 1000, 6, 0x7FF, 32, 32, -32, -32, 0, 255,
     0xF7F0 | 0x0002 | 0x0004, 4},
};

void Publish(OrvRunMap& map) {
    for (int i = 0; i < kPadCount; ++i) {
        const PadCase& c = kPads[i];
        map.WriteThumbs(i, c.lx, c.ly, c.rx, c.ry);
        map.WriteTriggers(i, c.tl, c.tr);
        map.WriteHats(i, c.hats);
        map.WriteButtons(i, c.buttons);
    }
}

// Each field is either at rest or at its published value: a state read in
// the middle of a write event is still one the writer could have meant.
bool WellFormed(const XINPUT_STATE& s, const PadCase& c) {
    const XINPUT_GAMEPAD& g = s.Gamepad;
    auto either = [](long v, long want) { return v == 0 || v == want; };
    WORD hatBits = g.wButtons & 0x000F;
    WORD wantHat = c.wButtons & 0x000F;
    return either(g.sThumbLX, c.sLX) && either(g.sThumbLY, c.sLY) && either(g.sThumbRX, c.sRX) &&
           either(g.sThumbRY, c.sRY) && either(g.bLeftTrigger, c.bL) && either(g.bRightTrigger, c.bR) &&
           either(hatBits, wantHat) && either(g.wButtons & ~0x000F, c.wButtons & ~0x000F) &&
           s.dwPacketNumber <= 4;
}

// The engine side in another process: publishes kPads until told to stop.
int RunWriter() {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, kWriterReady);
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, kWriterStop);
    if (!ready || !stop) return 2;
    OrvRunMap map;
    if (!map.OpenForWriting()) return 3;
    Publish(map);
    SetEvent(ready);
    WaitForSingleObject(stop, 60000);
    map.CloseMap();
    return 0;
}

// Loads a library by name in this process and reports having come back.
int RunLoad(const wchar_t* fileName) {
    HMODULE m = LoadLibraryW((GameFolder() + fileName).c_str());
    return m ? 7 : 8;
}

struct Child {
    explicit Child(const std::wstring& args) {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(exe) + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        started = CreateProcessW(exe, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info);
    }
    ~Child() {
        if (!started) return;
        if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    DWORD ExitCode(DWORD timeoutMs = 10000) {
        DWORD code = 0xDEAD;
        if (WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
    bool started = false;
    PROCESS_INFORMATION info{};
};

class Game : public testing::Test {
protected:
    void SetUp() override { DebugTexts::Clear(); }
};

class Game13 : public Game {
protected:
    GamePad pad{L"xinput1_3.dll"};
};
}  // namespace

TEST_F(Game13, ExportsByNameAndOrdinal) {
    ASSERT_TRUE(pad.module) << GetLastError();
    struct Row { const char* name; WORD ordinal; };
    const Row named[] = {{"DllMain", 1},
                         {"XInputGetState", 2},
                         {"XInputSetState", 3},
                         {"XInputGetCapabilities", 4},
                         {"XInputEnable", 5},
                         {"XInputGetDSoundAudioDeviceGuids", 6},
                         {"XInputGetBatteryInformation", 7},
                         {"XInputGetKeystroke", 8},
                         {"XInputGetAudioDeviceIds", 10}};
    for (const Row& r : named) {
        SCOPED_TRACE(r.name);
        FARPROC byName = GetProcAddress(pad.module, r.name);
        EXPECT_NE(nullptr, byName);
        EXPECT_EQ(byName, GetProcAddress(pad.module, OrdinalName(r.ordinal)));
    }
    EXPECT_EQ(GetProcAddress(pad.module, "XInputGetState"), GetProcAddress(pad.module, OrdinalName(100)));
    for (WORD ordinal : {101, 102, 103, 104, 108}) {
        SCOPED_TRACE(ordinal);
        FARPROC p = GetProcAddress(pad.module, OrdinalName(ordinal));
        EXPECT_NE(nullptr, p);
        for (const Row& r : named) EXPECT_NE(GetProcAddress(pad.module, r.name), p);
    }
    for (WORD ordinal : {9, 11, 99, 105, 106, 107, 109}) {
        SCOPED_TRACE(ordinal);
        EXPECT_EQ(nullptr, GetProcAddress(pad.module, OrdinalName(ordinal)));
    }
    EXPECT_EQ(nullptr, GetProcAddress(pad.module, "XInputGetStateEx"));
}

TEST_F(Game13, ForwardsToTheSystemLibraryOfItsOwnName) {
    ASSERT_TRUE(pad.module);
    wchar_t systemDir[MAX_PATH] = {};
    GetSystemDirectoryW(systemDir, MAX_PATH);
    HMODULE system = GetModuleHandleW((std::wstring(systemDir) + L"\\xinput1_3.dll").c_str());
    ASSERT_NE(nullptr, system);
    EXPECT_NE(pad.module, system);
    wchar_t ours[MAX_PATH] = {};
    GetModuleFileNameW(pad.module, ours, MAX_PATH);
    EXPECT_EQ(GameFolder() + L"xinput1_3.dll", std::wstring(ours));
}

TEST_F(Game13, WithoutEngineEveryPadLooksConnectedAndIdle) {
    ASSERT_TRUE(pad.module);
    for (DWORD index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        DWORD r = 0xFFFF;
        EXPECT_TRUE(IsZero(Query(pad, index, &r)));
        EXPECT_EQ(kSuccess, r);
        XINPUT_STATE ex;
        std::memset(&ex, 0x5A, sizeof(ex));
        EXPECT_EQ(kSuccess, pad.getStateEx(index, &ex));
        EXPECT_TRUE(IsZero(ex));
    }
    XINPUT_CAPABILITIES caps;
    std::memset(&caps, 0, sizeof(caps));
    EXPECT_EQ(kNotConnected, pad.getCaps(0, 0, &caps));
    EXPECT_EQ(XINPUT_DEVTYPE_GAMEPAD, caps.Type);
    EXPECT_EQ(XINPUT_DEVSUBTYPE_GAMEPAD, caps.SubType);
    EXPECT_EQ(0xF7FF, caps.Gamepad.wButtons);
    EXPECT_EQ(0xFF, caps.Gamepad.bRightTrigger);
    EXPECT_EQ(static_cast<SHORT>(0xFFC0), caps.Gamepad.sThumbRY);
    EXPECT_EQ(0x00FF, caps.Vibration.wRightMotorSpeed);

    XINPUT_VIBRATION v{500, 600};
    EXPECT_EQ(kSuccess, pad.setState(0, &v));
    EXPECT_EQ(0, v.wLeftMotorSpeed);
    EXPECT_EQ(0, v.wRightMotorSpeed);
    XINPUT_BATTERY_INFORMATION battery{};
    EXPECT_EQ(kSuccess, pad.getBattery(0, BATTERY_DEVTYPE_GAMEPAD, &battery));
    EXPECT_EQ(BATTERY_TYPE_WIRED, battery.BatteryType);
    EXPECT_EQ(BATTERY_LEVEL_FULL, battery.BatteryLevel);
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_ARGUMENTS), pad.getBattery(0, BATTERY_DEVTYPE_GAMEPAD, nullptr));
    GUID render, capture;
    EXPECT_EQ(kSuccess, pad.getGuids(0, &render, &capture));
    pad.enable(FALSE);
    pad.enable(TRUE);
    // Wine's xinput1_3 has neither the audio ids nor ordinals 101 and up.
    UINT count = 5;
    EXPECT_EQ(kNotConnected, pad.getAudioIds(0, nullptr, &count, nullptr, &count));
    auto ord101 = ProcOf<DWORD(WINAPI*)(DWORD, DWORD, DWORD)>(pad.module, OrdinalName(101));
    auto ord102 = ProcOf<DWORD(WINAPI*)(DWORD)>(pad.module, OrdinalName(102));
    auto ord104 = ProcOf<DWORD(WINAPI*)(DWORD, DWORD)>(pad.module, OrdinalName(104));
    auto ord108 = ProcOf<DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD)>(pad.module, OrdinalName(108));
    EXPECT_EQ(kNotConnected, ord101(0, 0, 0));
    EXPECT_EQ(kNotConnected, ord102(0));
    EXPECT_EQ(kNotConnected, ord104(0, 0));
    EXPECT_EQ(kNotConnected, ord108(0, 0, 0, 0));
    EXPECT_EQ(0, DebugTexts::Count(kCreate));
}

TEST_F(Game13, ServesTheVirtualPadsOfAWriterInAnotherProcess) {
    ASSERT_TRUE(pad.module);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kWriterReady);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kWriterStop);
    ASSERT_TRUE(ready && stop);
    {
        Child writer(L"--writer");
        ASSERT_TRUE(writer.started);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 10000));
        for (int i = 0; i < kPadCount; ++i) {
            const PadCase& c = kPads[i];
            SCOPED_TRACE(c.name);
            DWORD r = 0xFFFF;
            XINPUT_STATE s = Query(pad, i, &r);
            EXPECT_EQ(kSuccess, r);
            EXPECT_EQ(c.packet, s.dwPacketNumber);
            EXPECT_EQ(c.sLX, s.Gamepad.sThumbLX);
            EXPECT_EQ(c.sLY, s.Gamepad.sThumbLY);
            EXPECT_EQ(c.sRX, s.Gamepad.sThumbRX);
            EXPECT_EQ(c.sRY, s.Gamepad.sThumbRY);
            EXPECT_EQ(c.bL, s.Gamepad.bLeftTrigger);
            EXPECT_EQ(c.bR, s.Gamepad.bRightTrigger);
            EXPECT_EQ(c.wButtons, s.Gamepad.wButtons);
            XINPUT_STATE ex{};
            EXPECT_EQ(kSuccess, pad.getStateEx(i, &ex));
            EXPECT_EQ(0, std::memcmp(&s, &ex, sizeof(s)));
        }
        DWORD r = 0xFFFF;
        EXPECT_TRUE(IsZero(Query(pad, 4, &r)));
        EXPECT_EQ(kSuccess, r);
        EXPECT_EQ(1, DebugTexts::Count(kCreate));

        SetEvent(stop);
        EXPECT_EQ(0u, writer.ExitCode());
    }
    // The writer is gone; our handle keeps its section, frozen.
    EXPECT_TRUE(WaitFor([&] { return IsZero(Query(pad, 0)); }));
    EXPECT_EQ(1, DebugTexts::Count(kRelease));
    CloseHandle(ready);
    CloseHandle(stop);
}

TEST_F(Game13, SwitchedOffEngineLeavesTheRealPads) {
    ASSERT_TRUE(pad.module);
    OrvRunMap engine;
    ASSERT_TRUE(engine.OpenForWriting());
    Publish(engine);
    EXPECT_EQ(kPads[0].wButtons, Query(pad, 0).Gamepad.wButtons);
    engine.SetDisabled(true);
    for (DWORD index = 0; index < kPadCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(IsZero(Query(pad, index)));
    }
    engine.SetDisabled(false);
    EXPECT_EQ(kPads[3].wButtons, Query(pad, 3).Gamepad.wButtons);
    EXPECT_EQ(0, DebugTexts::Count(kRelease));  // the engine kept beating
    engine.CloseMap();
}

TEST_F(Game13, LetsGoOfAStoppedEngineAndComesBackWithIt) {
    ASSERT_TRUE(pad.module);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        OrvRunMap engine;
        ASSERT_TRUE(engine.OpenForWriting());
        engine.WriteButtons(1, 1u << round);
        WORD expected = round == 1 ? 0x2000 : round == 2 ? 0x4000 : 0x8000;
        EXPECT_TRUE(WaitFor([&] { return Query(pad, 1).Gamepad.wButtons == expected; }));
        EXPECT_EQ(round, DebugTexts::Count(kCreate));
        engine.CloseMap();
        // Released at the first or second liveness check, 100 to 200 ms on.
        EXPECT_TRUE(WaitFor([&] { return IsZero(Query(pad, 1)); }));
        EXPECT_EQ(round, DebugTexts::Count(kRelease));
    }
}

TEST_F(Game, TheOtherSystemNameForwardsToItsOwnSystemLibrary) {
    GamePad pad(L"xinput9_1_0.dll");
    ASSERT_TRUE(pad.module) << GetLastError();
    wchar_t systemDir[MAX_PATH] = {};
    GetSystemDirectoryW(systemDir, MAX_PATH);
    EXPECT_NE(nullptr, GetModuleHandleW((std::wstring(systemDir) + L"\\xinput9_1_0.dll").c_str()));
    DWORD r = 0xFFFF;
    EXPECT_TRUE(IsZero(Query(pad, 0, &r)));
    EXPECT_EQ(kSuccess, r);
    // Wine's xinput9_1_0 lacks these: a missing system entry is not connected.
    XINPUT_BATTERY_INFORMATION battery{};
    EXPECT_EQ(kNotConnected, pad.getBattery(0, BATTERY_DEVTYPE_GAMEPAD, &battery));
    XINPUT_KEYSTROKE key{};
    EXPECT_EQ(kNotConnected, pad.getKeystroke(0, 0, &key));
    pad.enable(TRUE);  // missing too: nothing happens

    OrvRunMap engine;
    ASSERT_TRUE(engine.OpenForWriting());
    engine.WriteThumbs(2, 1000, 0, 0, 0);
    // Looked for again within 100 ms of the query that found no engine.
    EXPECT_TRUE(WaitFor([&] { return Query(pad, 2).Gamepad.sThumbLX == 32767; }));
    engine.CloseMap();
}

TEST_F(Game, UnderTheNewestSystemNameItForwardsThereAndServesTheSection) {
    GamePad pad(L"xinput1_4.dll");
    ASSERT_TRUE(pad.module) << GetLastError();
    wchar_t systemDir[MAX_PATH] = {};
    GetSystemDirectoryW(systemDir, MAX_PATH);
    HMODULE system = GetModuleHandleW((std::wstring(systemDir) + L"\\xinput1_4.dll").c_str());
    ASSERT_NE(nullptr, system);
    EXPECT_NE(pad.module, system);
    OrvRunMap engine;
    ASSERT_TRUE(engine.OpenForWriting());
    Publish(engine);
    EXPECT_TRUE(WaitFor([&] { return Query(pad, 0).Gamepad.wButtons == kPads[0].wButtons; }));
    const XINPUT_STATE s = Query(pad, 3);
    EXPECT_EQ(kPads[3].packet, s.dwPacketNumber);
    EXPECT_EQ(kPads[3].sRY, s.Gamepad.sThumbRY);
    EXPECT_EQ(kPads[3].bR, s.Gamepad.bRightTrigger);
    engine.CloseMap();
}

TEST_F(Game, AnUnknownFileNameEndsTheGameAtLoad) {
    // No system library has this name, so there is nothing to forward to.
    Child game(L"--load xinput_orvane_none.dll");
    ASSERT_TRUE(game.started);
    EXPECT_EQ(0u, game.ExitCode());
    // The same library under a known name loads and lets the game go on.
    Child control(L"--load xinput1_3.dll");
    ASSERT_TRUE(control.started);
    EXPECT_EQ(7u, control.ExitCode());
}

TEST_F(Game13, ManyThreadsQueryWhileTheEngineComesAndGoes) {
    ASSERT_TRUE(pad.module);
    std::atomic<bool> done{false};
    std::atomic<int> served{0}, forwarded{0}, malformed{0}, failed{0};
    std::vector<std::thread> games;
    for (int t = 0; t < 8; ++t) {
        games.emplace_back([&, t] {
            DWORD index = t % 5;  // index 4 is always forwarded
            while (!done) {
                XINPUT_STATE s;
                std::memset(&s, 0x5A, sizeof(s));
                DWORD r = (t & 1 ? pad.getStateEx : pad.getState)(index, &s);
                if (r != kSuccess) {
                    ++failed;
                } else if (IsZero(s)) {
                    ++forwarded;
                } else if (index < kPadCount && WellFormed(s, kPads[index])) {
                    ++served;
                } else {
                    ++malformed;
                }
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        OrvRunMap engine;
        ASSERT_TRUE(engine.OpenForWriting());
        int before = served;
        Publish(engine);
        EXPECT_TRUE(WaitFor([&] { return served > before; })) << round;
        engine.CloseMap();
        if (round % 10 == 9) {
            // Now and then let the proxy notice the engine is gone: pad 0 is
            // answered from the system again. (A beat that came late may
            // have let the proxy go before the close already, so a new
            // release text need not come.)
            EXPECT_TRUE(WaitFor([&] {
                DWORD r = 0;
                const XINPUT_STATE s = Query(pad, 0, &r);
                return r != kSuccess || IsZero(s);
            })) << round;
        }
    }
    done = true;
    for (auto& g : games) g.join();
    EXPECT_EQ(0, malformed.load());
    EXPECT_EQ(0, failed.load());
    EXPECT_GT(served.load(), 0);
    EXPECT_GT(forwarded.load(), 0);
}

namespace {
// Exactly what the writer published, nothing at rest.
bool Exact(const XINPUT_STATE& s, const PadCase& c) {
    const XINPUT_GAMEPAD& g = s.Gamepad;
    return g.sThumbLX == c.sLX && g.sThumbLY == c.sLY && g.sThumbRX == c.sRX && g.sThumbRY == c.sRY &&
           g.bLeftTrigger == c.bL && g.bRightTrigger == c.bR && g.wButtons == c.wButtons &&
           s.dwPacketNumber == c.packet;
}

// Loads the proxy, asks for all four pads, unloads it; false on any other
// answer than the published pads or when the module stays loaded.
bool LoadQueryUnload() {
    std::wstring path = GameFolder() + L"xinput1_3.dll";
    {
        GamePad pad(L"xinput1_3.dll");
        if (!pad.module || !pad.getState) return false;
        for (int i = 0; i < kPadCount; ++i) {
            DWORD r = 0;
            XINPUT_STATE st = Query(pad, i, &r);
            if (r != kSuccess || !Exact(st, kPads[i])) return false;
        }
    }
    return GetModuleHandleW(path.c_str()) == nullptr;
}
}  // namespace

TEST_F(Game, LoadedAndUnloadedAgainAndAgainWhileTheEngineRuns) {
    OrvRunMap engine;
    ASSERT_TRUE(engine.OpenForWriting());
    Publish(engine);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(LoadQueryUnload()) << "warm-up " << i;
    const int threads = ThreadCount();
    const DWORD handles = OpenHandleCount();
    for (int round = 0; round < 200; ++round) ASSERT_TRUE(LoadQueryUnload()) << "round " << round;
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threads; }));
    // A handle kept per load would be 200 here; the slack is for system
    // objects made on demand.
    constexpr DWORD kHandleSlack = 8;
    EXPECT_TRUE(WaitFor([&] { return OpenHandleCount() <= handles + kHandleSlack; }));
    const DWORD after = OpenHandleCount();
    printf("handles %lu -> %lu after 200 loads\n", static_cast<unsigned long>(handles),
           static_cast<unsigned long>(after));
    EXPECT_LE(after, handles + kHandleSlack);
    // The engine was not disturbed: a reader still sees it beat.
    OrvRunMap reader;
    ASSERT_TRUE(reader.OpenMap());
    const uint32_t beat = reader.Heartbeat();
    EXPECT_TRUE(WaitFor([&] { return reader.Heartbeat() != beat; }));
    reader.CloseMap();
    engine.CloseMap();
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--writer") return RunWriter();
    if (argc >= 3 && std::string(argv[1]) == "--load") {
        std::string name(argv[2]);
        return RunLoad(std::wstring(name.begin(), name.end()).c_str());
    }
    AddVectoredExceptionHandler(1, &DebugTexts::Catch);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
