// The script syntax of the virtual controller's player.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VJoyScript.h"
#include "VJoySection.h"

namespace {
// One script line and the single step it must parse to. The order of changes matters, because they
// are compared index by index.
struct Good {
    const char* line;
    uint32_t time;
    std::vector<VJoyChange> changes;
};

// A file that can't be opened gives an empty string, not an error, so the caller has to check for
// empty text.
std::string ReadTextFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Equal(const VJoyChange& a, const VJoyChange& b) {
    return a.kind == b.kind && a.device == b.device && a.index == b.index && a.value == b.value;
}
}  // namespace

TEST(VJoyScript, EachChangeParsesToItsKindDeviceIndexAndValue) {
    // The word centre and the value -1 must both parse to this one number.
    const int32_t centred = static_cast<int32_t>(kVJoyPovCentred);
    // Axis names map to fixed indexes (x 0, y 1, rx 3, rz 5, slider1 7), while buttons keep their
    // number counted from 1. A dev= word adds no change itself but sets the device for what
    // follows: in the dev=2 row, x=1 stays on device 0 and x=2 goes to device 2.
    const Good rows[] = {
        {"t=0 button 1 down", 0, {{VJoyChange::kButton, 0, 1, 1}}},
        {"t=900 button 32 up", 900, {{VJoyChange::kButton, 0, 32, 0}}},
        {"t=300 x=1000", 300, {{VJoyChange::kAxis, 0, 0, 1000}}},
        {"t=5 y=-1000 rz=7 slider1=-3", 5,
         {{VJoyChange::kAxis, 0, 1, -1000}, {VJoyChange::kAxis, 0, 5, 7}, {VJoyChange::kAxis, 0, 7, -3}}},
        {"t=600 pov0=9000", 600, {{VJoyChange::kPov, 0, 0, 9000}}},
        {"t=1 pov3=centre pov2=-1", 1, {{VJoyChange::kPov, 0, 3, centred}, {VJoyChange::kPov, 0, 2, centred}}},
        {"t=2 devices=3", 2, {{VJoyChange::kDevices, 0, 0, 3}}},
        {"t=2 x=1 dev=2 x=2 button 4 down centre", 2,
         {{VJoyChange::kAxis, 0, 0, 1}, {VJoyChange::kAxis, 2, 0, 2}, {VJoyChange::kButton, 2, 4, 1},
          {VJoyChange::kCentre, 2, 0, 0}}},
        {"  t=7   rx=-20   # trailing comment", 7, {{VJoyChange::kAxis, 0, 3, -20}}},
        {"t=8 dev=1 unplug dev=0 plug", 8, {{VJoyChange::kPlug, 1, 0, 0}, {VJoyChange::kPlug, 0, 0, 1}}},
    };
    for (const Good& row : rows) {
        SCOPED_TRACE(row.line);
        std::vector<VJoyStep> steps;
        std::string error;
        ASSERT_TRUE(ParseVJoyScript(row.line, steps, error)) << error;
        // However many changes a line holds, it makes one step. This check and the one on the
        // change count are fatal because the code after them indexes the vectors.
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].timeMs, row.time);
        ASSERT_EQ(steps[0].changes.size(), row.changes.size());
        for (size_t i = 0; i < row.changes.size(); ++i) EXPECT_TRUE(Equal(steps[0].changes[i], row.changes[i])) << i;
    }
}

TEST(VJoyScript, FaultsNameTheirLine) {
    // Several rows sit just past a limit: button 33 where 32 parses, x=1001 where 1000 parses. The
    // row x=12a shows that a number with trailing letters is refused, not cut to 12.
    const char* const rows[] = {
        "button 1 down",         // no time
        "t=-5 x=0",              // negative time
        "t=0",                   // no change
        "t=0 button 0 down",     // buttons count from 1
        "t=0 button 33 down",
        "t=0 button 1 pressed",
        "t=0 button 1",
        "t=0 x=1001",
        "t=0 x=12a",
        "t=0 pov4=0",
        "t=0 pov0=36000",
        "t=0 dev=4 x=0",
        "t=0 devices=5",
        "t=0 w=3",
        "t=0 jump",
    };
    for (const char* bad : rows) {
        SCOPED_TRACE(bad);
        std::vector<VJoyStep> steps;
        std::string error;
        // A comment line and a valid step come first, so the bad line is the third. The reported
        // number must therefore count comment lines too.
        std::string script = std::string("# first line\nt=0 x=0\n") + bad + "\n";
        EXPECT_FALSE(ParseVJoyScript(script, steps, error));
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    }
}

TEST(VJoyScript, TimesMayRepeatButNeverGoBack) {
    std::vector<VJoyStep> steps;
    std::string error;
    // The blank line makes no step, and the two steps at time 0 stay separate, giving three.
    EXPECT_TRUE(ParseVJoyScript("t=0 x=1\n\nt=0 x=2\nt=10 x=3\n", steps, error)) << error;
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_FALSE(ParseVJoyScript("t=10 x=1\nt=9 x=2\n", steps, error));
    EXPECT_EQ(error, "line 2: time goes back");
}

// The scripts kept for the demo and for people at the console parse.
TEST(VJoyScript, EveryKeptScenarioParses) {
    // The macro is joined to the file name by literal concatenation, so it must expand to a string
    // literal.
    const char* const files[] = {ORVANE_VJOY_SCENARIOS "/demo.txt"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::string text = ReadTextFile(file);
        // Stops here when the file is missing or unreadable, so that isn't reported as a parsing
        // fault.
        ASSERT_FALSE(text.empty());
        std::vector<VJoyStep> steps;
        std::string error;
        EXPECT_TRUE(ParseVJoyScript(text, steps, error)) << error;
        EXPECT_FALSE(steps.empty());
    }
}
