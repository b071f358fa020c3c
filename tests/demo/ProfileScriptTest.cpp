// Profile files of the sample host: what each argument form yields, the
// faults a user gets told about, and the shipped sample itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ProfileScript.h"
#include "orvane/OrvaneRun.h"

namespace {

int32_t Value(const std::string& expression) {
    std::vector<ProfileCall> calls;
    std::string error;
    EXPECT_TRUE(ParseProfileScript("UpdateAssignJoyFunc 0 0 " + expression, L"", calls, error)) << error;
    return calls.empty() ? 0 : calls[0].args[2].value;
}

TEST(ProfileScript, IntegerFormsYieldTheHeaderWords) {
    const struct {
        const char* text;
        uint32_t expected;
    } rows[] = {
        {"0", 0},
        {"-1", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"0x8000c011", 0x8000C011u},
        {"'K'", 'K'},
        {"VK_F12", VK_F12},
        {"KEYS(VK_SHIFT,'K')", ORV_KEYS(VK_SHIFT, 'K', 0, 0)},
        {"KEYS( VK_CONTROL , VK_MENU , VK_DELETE )", ORV_KEYS(VK_CONTROL, VK_MENU, VK_DELETE, 0)},
        {"TRIGGER(CLASS_PAIR0,SUB_UP_LEFT)", ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP_LEFT)},
        {"BUTTON(31)", ORV_BUTTON(31)},
        {"ACTION_KIND(KIND_KEYS)|ACTION_MODIFIER1|ACTION_MODE(MODE_TAP)",
         ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODIFIER1 | ORV_ACTION_MODE(ORV_MODE_TAP)},
        {"MOUSE_BLOCK(-8,31,-32,1)|MOUSE_RIGHT", ORV_MOUSE_BLOCK(-8, 31, -32, 1) | ORV_MOUSE_RIGHT},
        {"PAIR_WORD(90,45,PAIR_MODE_SECTOR)", ORV_PAIR_WORD(90, 45, ORV_PAIR_MODE_SECTOR)},
        {"LINK_WORD(5,0,0,2)", ORV_LINK_WORD(5, 0, 0, 2)},
        {"POSITION_WORD(640,-1)", ORV_POSITION_WORD(640, -1)},
        {"ACTION_SPECIAL(SPECIAL_PAGE)|ACTION_SPECIAL_STEP(3)|ACTION_ACCELERATION(4)",
         ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) | ORV_ACTION_SPECIAL_STEP(3) | ORV_ACTION_ACCELERATION(4)},
        {"HOLD_WORD(500,1500)", ORV_HOLD_WORD(500, 1500)},
        {"THRESHOLD_WORD(80)", ORV_THRESHOLD_WORD(80, 0)},  // missing trailing arguments are 0
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(static_cast<uint32_t>(Value(r.text)), r.expected);
    }
}

TEST(ProfileScript, TextsUnescapeAndNameTheHostsFolder) {
    std::vector<ProfileCall> calls;
    std::string error;
    ASSERT_TRUE(ParseProfileScript("# a comment line\n\n"
                                   "  AddProcess \"$(folder)game.exe\" \"say \\\"hi\\\" \\\\ # not a comment\" "
                                   "\"\xC3\xA9t\xC3\xA9\"   # a comment\r\n",
                                   L"C:\\games\\", calls, error))
        << error;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, 3);
    EXPECT_EQ(calls[0].name, "AddProcess");
    EXPECT_EQ(calls[0].args[0].text, L"C:\\games\\game.exe");
    EXPECT_EQ(calls[0].args[1].text, L"say \"hi\" \\ # not a comment");
    EXPECT_EQ(calls[0].args[2].text, L"\u00e9t\u00e9");  // UTF-8 in the file
}

TEST(ProfileScript, AByteOrderMarkIsSkipped) {
    std::vector<ProfileCall> calls;
    std::string error;
    ASSERT_TRUE(ParseProfileScript("\xEF\xBB\xBFSetProfile \"a\"\n", L"", calls, error)) << error;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "SetProfile");
}

TEST(ProfileScript, FaultsNameTheirLineAndLeaveNoCalls) {
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"SetProfile \"a\"\nRemoveProfile \"a\"", "line 2: unknown call RemoveProfile"},
        {"SetProfile", "line 1: SetProfile takes 1 arguments, not 0"},
        {"SetProfile \"a\" \"b\"", "line 1: SetProfile takes 1 arguments, not 2"},
        {"SetProfile 5", "line 1: argument 1 must be a text"},
        {"UpdateAssignJoyFunc 0 \"x\" 0", "line 1: argument 2 must be an integer"},
        {"SetProfile \"open", "line 1: text without its closing quote"},
        {"\n\nUpdateAssignJoyFunc 0 0 KEYS('A'", "line 3: unbalanced parentheses in \"KEYS('A'\""},
        {"UpdateAssignJoyFunc 0 0 FOO", "line 1: unknown name FOO"},
        {"UpdateAssignJoyFunc 0 0 FOO(1)", "line 1: unknown word macro FOO"},
        {"UpdateAssignJoyFunc 0 0 4294967296", "line 1: number out of range in \"4294967296\""},
        {"UpdateAssignJoyFunc 0 0 -2147483649", "line 1: number out of range in \"-2147483649\""},
        {"UpdateAssignJoyFunc 0 0 12abc", "line 1: cannot read the value \"12abc\""},
        {"UpdateAssignJoyFunc 0 0 BUTTON(1)|", "line 1: cannot read the value \"BUTTON(1)|\""},
        {"UpdateAssignJoyFunc 0 0 BUTTON(1,2)", "line 1: BUTTON takes at most 1 arguments"},
        {"UpdateAssignJoyFunc 0 0 ACTION_ACCELERATION()", "line 1: ACTION_ACCELERATION needs an argument"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<ProfileCall> calls{ProfileCall{}};
        std::string error;
        EXPECT_FALSE(ParseProfileScript(r.text, L"", calls, error));
        EXPECT_EQ(error, r.error);
        EXPECT_TRUE(calls.empty());
    }
}

TEST(ProfileScript, TheShippedSampleParsesIntoTheCallsItDescribes) {
    std::ifstream in(ORVANE_SAMPLE_PROFILE, std::ios::binary);
    ASSERT_TRUE(in) << ORVANE_SAMPLE_PROFILE;
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ProfileCall> calls;
    std::string error;
    ASSERT_TRUE(ParseProfileScript(text.str(), L"X:\\demo\\", calls, error)) << error;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "AddProfile");
    EXPECT_EQ(calls.back().name, "SetProfile");
    bool modifier = false, binding = false;
    for (const ProfileCall& c : calls) {
        if (c.name == "AddFunction" && c.args[2].value == static_cast<int32_t>(ORV_BUTTON(1))) {
            modifier = true;
            EXPECT_EQ(static_cast<uint32_t>(c.args[3].value), ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODIFIER1);
            EXPECT_EQ(static_cast<uint32_t>(c.args[4].value), ORV_LINK_WORD(5, 0, 0, 0));
            EXPECT_EQ(static_cast<uint32_t>(c.args[5].value), ORV_KEYS('J', 0, 0, 0));
            EXPECT_EQ(static_cast<uint32_t>(c.args[6].value), ORV_KEYS('M', 0, 0, 0));
        }
        if (c.name == "AddProcess") {
            binding = true;
            EXPECT_EQ(c.args[0].text, L"X:\\demo\\target_window.exe");
        }
    }
    EXPECT_TRUE(modifier);
    EXPECT_TRUE(binding);
}

}  // namespace
