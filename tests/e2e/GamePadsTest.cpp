// A game process with OrvanePad (as xinput1_3.dll in its folder) beside a
// host running the shipped OrvaneRun.dll: the game reads the engine's
// virtual pads while the mapping is on, and Wine's real pads (none here,
// which the proxy answers as pads at rest) while it is off or the engine is
// gone. A held virtual button that no function takes reaches the game.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VJoyDriver.h"
#include "padmap/PadMap.h"
#include "support/ChildProcess.h"
#include "support/GameSession.h"
#include "support/OrvaneHost.h"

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
