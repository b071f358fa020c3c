// A game process with OrvanePad (as xinput1_3.dll in its folder) beside a
// host running the shipped OrvaneRun.dll: the game reads the engine's
// virtual pads while the mapping is on, and Wine's real pads (none here,
// which the proxy answers as pads at rest) while it is off or the engine is
// gone. A held virtual button or stick that no function takes reaches the
// game; one a function takes sends its key to the target window instead and
// stays off the pad.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VJoyDriver.h"
#include "padmap/PadMap.h"
#include "support/ChildProcess.h"
#include "support/GameSession.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"

namespace {
// Pad 0 is the one the virtual controller (ID -1) drives: served, it carries
// the held button 1 as A and a packet count. Pads 1 to 3 rest either way.
bool Served(const RecordLine& l, int) {
    return l.Number("rc") == ERROR_SUCCESS && l.Number("packet") > 0 && l.Value("buttons") == "1000";
}

// Whether pad 0's latest record came after line `from` and matches.
template <class Pred>
bool PadZero(const GameSession& game, Pred pred, size_t from) {
    std::vector<RecordLine> lines = game.Lines();
    for (size_t i = lines.size(); i-- > from;) {
        if (lines[i].word == "pad=0") return pred(lines[i], 0);
    }
    return false;
}
bool Forwarded(const RecordLine& l, int) {
    return l.Number("rc") == ERROR_SUCCESS && l.Number("packet") == 0 && l.Value("buttons") == "0000";
}

class GamePads : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(game.Start());
    }
    void TearDown() override { game.Close(HasFailure()); }

    VJoyDriver driver;
    GameSession game;
};
}  // namespace

TEST_F(GamePads, TheGameLoadsTheProxyFromItsFolder) {
    std::vector<RecordLine> lines = game.Lines();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[0].word, "module");
    std::string loaded = lines[0].text.substr(7);
    std::string expected;
    for (wchar_t c : ExeFolder() + L"xinput1_3.dll") expected += static_cast<char>(c);
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded.c_str(), -1, expected.c_str(), -1),
              CSTR_EQUAL)
        << loaded;
}

TEST_F(GamePads, MappingOnServesTheVirtualPadsAndOffGivesTheRealOnesBack) {
    EXPECT_TRUE(WaitFor([&] { return game.AllPads(Forwarded, 0); })) << "no engine: the real pads";
    OrvaneHost host;
    ASSERT_TRUE(host.Complete());
    ASSERT_TRUE(host.API_BeginOrv());
    ASSERT_GE(host.API_AddProfile(L"e2e", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
    ASSERT_GE(host.API_AddPage(L"e2e", L"main", 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(host.API_SetProfile(L"e2e"));
    // No function takes button 1: it passes through to the virtual pad.
    ASSERT_TRUE(driver.SetButton(0, 1, true));
    struct Step {
        int control;  // -1: none, the engine just started
        bool served;
    };
    const Step steps[] = {{-1, true}, {0, false}, {1, true}, {0, false}, {1, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "control " << s.control);
        size_t from = s.control < 0 ? 0 : game.LineCount();
        if (s.control >= 0) {
            ASSERT_TRUE(host.API_ControlOrv(s.control));
        }
        EXPECT_TRUE(WaitFor([&] { return s.served ? PadZero(game, Served, from) : PadZero(game, Forwarded, from); }));
    }
    size_t from = game.LineCount();
    ASSERT_TRUE(host.API_EndOrv());
    EXPECT_TRUE(WaitFor([&] { return PadZero(game, Forwarded, from); })) << "the engine is gone";
}

namespace {
// A host whose profile takes button 2 and button 4 as keys and the left
// stick as a four-way direction pair; buttons 1 and 3 and the right stick
// are left to the game. The target window receives the keys.
constexpr const wchar_t* kPadProfile = L"pad";
constexpr const wchar_t* kPadPage = L"main";
const uint32_t kLeftFourWay = ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_SECTOR_WIDE);
const uint8_t kStickKeys[4] = {'W', 'D', 'S', 'A'};
const uint32_t kStickSubs[4] = {ORV_SUB_UP, ORV_SUB_RIGHT, ORV_SUB_DOWN, ORV_SUB_LEFT};
// Full deflection as XInput reports it.
constexpr long kThumbFullPositive = 32767;
constexpr long kThumbFullNegative = -32768;

struct PadButton {
    int button;
    unsigned xinputBit;  // where the pad proxy puts the button
    uint8_t key;         // the key a function sends for it, 0 when none
};
const PadButton kPadButtons[] = {{1, 0x1000, 0}, {2, 0x2000, 'K'}, {3, 0x4000, 0}, {4, 0x8000, 'L'}};

unsigned ButtonsOf(const RecordLine& l) { return static_cast<unsigned>(l.Number("buttons", 16)); }

// Every pad 0 line after `from` that matches.
template <class Pred>
bool AnyPadZeroLine(const GameSession& game, Pred pred, size_t from) {
    std::vector<RecordLine> lines = game.Lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].word == "pad=0" && pred(lines[i])) return true;
    return false;
}

class GamePadsAndKeys : public GamePads {
protected:
    void SetUp() override {
        GamePads::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(driver.Centre(0));
        ASSERT_TRUE(target.Start());
        ASSERT_TRUE(host.Complete());
        ASSERT_TRUE(host.API_BeginOrv());
        // Joystick ID 0 writes pad 0; without limits the sticks read 0.
        ASSERT_TRUE(host.API_SetAssignJoyLimit(0, 0, 1, 99, 100, 0, 0));
        ASSERT_GE(host.API_AddProfile(kPadProfile, kPadPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(host.API_AddPage(kPadProfile, kPadPage, -1, static_cast<int32_t>(kLeftFourWay), 0, 0, 0, 0, 0), 0);
        const int32_t keys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
        for (const PadButton& b : kPadButtons) {
            if (!b.key) continue;
            ASSERT_GE(host.API_AddFunction(kPadProfile, kPadPage, static_cast<int32_t>(ORV_BUTTON(b.button)), keys, 0,
                                           static_cast<int32_t>(ORV_KEYS(b.key, 0, 0, 0)), 0, 0, ORV_NO_POSITION,
                                           0, 0),
                      0);
        }
        for (int i = 0; i < 4; ++i)
            ASSERT_GE(host.API_AddFunction(kPadProfile, kPadPage,
                                           static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_PAIR0, kStickSubs[i])), keys, 0,
                                           static_cast<int32_t>(ORV_KEYS(kStickKeys[i], 0, 0, 0)), 0, 0,
                                           ORV_NO_POSITION, 0, 0),
                      0);
        ASSERT_TRUE(host.API_SetProfile(kPadProfile));
    }
    void TearDown() override {
        if (host.API_EndOrv) host.API_EndOrv();
        driver.Centre(0);
        target.Close(HasFailure());
        GamePads::TearDown();
    }

    TargetSession target;
    OrvaneHost host;
};
}  // namespace

TEST_F(GamePadsAndKeys, AButtonAFunctionTakesStaysOffThePadWhileAFreeOneReachesIt) {
    // Button 1 stays held throughout: a free button beside a consumed one.
    ASSERT_TRUE(driver.SetButton(0, 1, true));
    ASSERT_TRUE(WaitFor([&] { return PadZero(game, [](const RecordLine& l, int) { return ButtonsOf(l) == 0x1000; }, 0); }));
    for (const PadButton& b : kPadButtons) {
        if (b.button == 1) continue;
        SCOPED_TRACE(b.button);
        const size_t fromGame = game.LineCount(), fromTarget = target.LineCount();
        ASSERT_TRUE(driver.SetButton(0, b.button, true));
        if (b.key) {
            ASSERT_TRUE(WaitFor([&] { return target.HasKey("keydown", b.key, fromTarget); }));
            // The game keeps sampling while the key is held: the button
            // never shows, the free one stays.
            EXPECT_FALSE(WaitFor([&] {
                return AnyPadZeroLine(game, [&](const RecordLine& l) { return (ButtonsOf(l) & b.xinputBit) != 0; },
                                      fromGame);
            }, 800));
            EXPECT_FALSE(AnyPadZeroLine(game, [](const RecordLine& l) { return (ButtonsOf(l) & 0x1000) == 0; },
                                        fromGame));
        } else {
            EXPECT_TRUE(WaitFor([&] {
                return PadZero(game, [&](const RecordLine& l, int) { return ButtonsOf(l) == (0x1000u | b.xinputBit); },
                               fromGame);
            }));
            EXPECT_FALSE(target.HasKey("keydown", 'K', fromTarget) || target.HasKey("keydown", 'L', fromTarget));
        }
        ASSERT_TRUE(driver.SetButton(0, b.button, false));
        if (b.key) {
            EXPECT_TRUE(WaitFor([&] { return target.HasKey("keyup", b.key, fromTarget); }));
        }
        // A taken button never changed the pad, so its latest line may be
        // older than the press.
        EXPECT_TRUE(WaitFor([&] {
            return PadZero(game, [](const RecordLine& l, int) { return ButtonsOf(l) == 0x1000; }, b.key ? 0 : fromGame);
        }));
    }
}

TEST_F(GamePadsAndKeys, AStickAFunctionTakesWritesZeroWhileTheFreeStickCarriesItsValue) {
    struct Row {
        int axis;  // of the free right stick: 3 Rx, 4 Ry
        int32_t position;
        long rx, ry;  // what the game reads
    };
    // Down on the controller is down on the pad: XInput counts up as positive.
    const Row rows[] = {{3, 1000, kThumbFullPositive, 0}, {4, 1000, 0, kThumbFullNegative},
                        {3, -1000, kThumbFullNegative, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "axis " << r.axis << " at " << r.position);
        const size_t fromGame = game.LineCount(), fromTarget = target.LineCount();
        auto rightStick = [&](const RecordLine& l, int) {
            return l.Number("rx") == r.rx && l.Number("ry") == r.ry && l.Number("lx") == 0 && l.Number("ly") == 0;
        };
        ASSERT_TRUE(driver.SetAxis(0, r.axis, r.position));
        ASSERT_TRUE(WaitFor([&] { return PadZero(game, rightStick, fromGame); })) << "the free stick reaches the game";
        // The left stick to the right: its direction function sends D and
        // takes the stick. Over a second the engine reports the held stick
        // several times; the game must read it at rest throughout.
        const size_t held = game.LineCount();
        ASSERT_TRUE(driver.SetAxis(0, 0, 1000));
        ASSERT_TRUE(WaitFor([&] { return target.HasKey("keydown", 'D', fromTarget); }));
        EXPECT_FALSE(WaitFor([&] {
            return AnyPadZeroLine(game, [](const RecordLine& l) { return l.Number("lx") != 0 || l.Number("ly") != 0; },
                                  held);
        }, 1200)) << "the taken stick leaked to the game";
        EXPECT_TRUE(PadZero(game, rightStick, fromGame)) << "the free stick still carries its value";
        ASSERT_TRUE(driver.SetAxis(0, 0, 0));
        EXPECT_TRUE(WaitFor([&] { return target.HasKey("keyup", 'D', fromTarget); }));
        ASSERT_TRUE(driver.SetAxis(0, r.axis, 0));
        EXPECT_TRUE(WaitFor([&] {
            return PadZero(game, [](const RecordLine& l, int) { return l.Number("rx") == 0 && l.Number("ry") == 0; },
                           fromGame);
        }));
    }
}
