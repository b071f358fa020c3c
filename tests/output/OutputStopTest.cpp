// Every stop path leaves nothing pressed: each key-down and button-down the
// output sent is followed by exactly one up.
#include <map>

#include "OutputFixture.h"

namespace {
// Walks the recorded input in order; fails on a second down without an up,
// an up without a down, or anything still down at the end.
void ExpectEveryDownReleasedOnce(const std::vector<std::vector<INPUT>>& calls) {
    std::map<std::string, bool> down;
    for (const auto& call : calls) {
        for (const INPUT& in : call) {
            std::string text = Describe(in);
            if (text[0] != '+' && text[0] != '-') continue;
            const std::string item = text.substr(1);
            if (text[0] == '+') {
                EXPECT_FALSE(down[item]) << "second down of " << item;
                down[item] = true;
            } else {
                EXPECT_TRUE(down[item]) << "up without down of " << item;
                down[item] = false;
            }
        }
    }
    for (const auto& entry : down) EXPECT_FALSE(entry.second) << entry.first << " stays down";
}

bool Sent(const std::vector<std::vector<INPUT>>& calls, const std::string& event) {
    for (const auto& call : calls) {
        for (const INPUT& in : call) {
            if (Describe(in) == event) return true;
        }
    }
    return false;
}

class OutputStop : public OutputFixture {
protected:
    // Keys and buttons held by overlapping actions in different phases, and
    // one action queued after the last tick.
    void HoldMany() {
        MouseArgs buttons, tap;
        buttons.buttons = {true, false, true, false, false};
        tap.buttons = {true, false, false, false, true};
        tap.tap = true;
        tap.periodMs = 10;
        ASSERT_TRUE(Keys(0, {VK_SHIFT, 'A'}));
        ASSERT_TRUE(Keys(1, {VK_SHIFT, 'B'}, false, true, false, -1, 0, 20));
        ASSERT_TRUE(Keys(2, {VK_CONTROL}, false, false, false, 500, 0, 20));
        ASSERT_TRUE(Mouse(3, buttons));
        ASSERT_TRUE(Mouse(4, tap));
        for (int i = 0; i < 7; ++i) Step();
        ASSERT_TRUE(Keys(1, {VK_SHIFT, 'D'}, false, true, false, -1, 0, 20));  // staged refresh
        ASSERT_TRUE(Keys(5, {'C'}));  // never pressed
        ASSERT_GT(out->KeyHold(VK_SHIFT), 0);
        ASSERT_GT(out->ButtonHold(0), 0);
    }
};

TEST_F(OutputStop, EveryPathReleasesWhatWasPressedExactlyOnce) {
    struct Row { const char* name; void (*stop)(std::unique_ptr<OrvKeyMse>&); };
    const Row rows[] = {
        {"StopAll without a worker", [](std::unique_ptr<OrvKeyMse>& o) { o->StopAll(); }},
        {"Stop", [](std::unique_ptr<OrvKeyMse>& o) { o->Stop(); }},
        {"destruction", [](std::unique_ptr<OrvKeyMse>& o) { o.reset(); }},
        {"preview switched on", [](std::unique_ptr<OrvKeyMse>& o) { o->SetPreview(true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        out.reset();
        sys.Clear();
        out = std::make_unique<OrvKeyMse>(&target, sys);
        out->SetPreview(false);
        HoldMany();
        row.stop(out);
        auto calls = sys.Calls();
        ExpectEveryDownReleasedOnce(calls);
        EXPECT_FALSE(Sent(calls, "+43")) << "an action never pressed is not pressed to stop it";
        EXPECT_TRUE(Sent(calls, "-10"));
        if (out) {
            EXPECT_EQ(out->QueuedActions(), 0u);
            EXPECT_EQ(out->KeyHold(VK_SHIFT), 0);
            EXPECT_EQ(out->ButtonHold(0), 0);
            // Nothing left to release later.
            size_t before = sys.CallCount();
            Step();
            out->StopAll();
            EXPECT_EQ(sys.CallCount(), before);
        }
    }
}

TEST_F(OutputStop, StopAllSendsTheCentreReturnOfAPositioningAction) {
    out->SetWindowRect(0, 0, 800, 600);
    MouseArgs centre;
    centre.speedX = 1000;
    centre.confine = centre.centre = true;
    ASSERT_TRUE(Mouse(0, centre));
    EXPECT_EQ(Step(), Calls{"abs 799,200"});
    size_t before = sys.CallCount();
    out->StopAll();
    EXPECT_EQ(Since(before), Calls{"abs 400,200"});
}

TEST_F(OutputStop, PreviewSwitchReleasesUnderTheModeOfThePress) {
    // Keys pressed for the game go up when the host comes to the front...
    ASSERT_TRUE(Keys(0, {'A'}));
    Step();
    out->SetPreview(true);
    EXPECT_TRUE(Sent(sys.Calls(), "-41"));
    // ...and keys only previewed are not released into the game.
    ASSERT_TRUE(Keys(0, {'B'}));
    Step();
    out->SetPreview(false);
    EXPECT_FALSE(Sent(sys.Calls(), "-42"));
    EXPECT_FALSE(Sent(sys.Calls(), "+42"));
    EXPECT_EQ(out->KeyHold('B'), 0);
    ExpectEveryDownReleasedOnce(sys.Calls());
}
}  // namespace
