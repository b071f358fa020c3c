// Process bindings: the launch code, and the operations' effect on the
// store as the exports cannot show it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "config/LaunchCode.h"
#include "main/OrvMain.h"
#include "main/ProcessOps.h"
#include "main/ProfileOps.h"
#include "watch/ProcessPath.h"

using namespace configops;

namespace {
TEST(LaunchCodeTest, Fnv1OverTheUtf16Bytes) {
    struct Row {
        const wchar_t* text;
        uint32_t code;
    } rows[] = {
        {L"", 0x811c9dc5u},
        {L"a", 0x70772d5au},
        {L"C:\\Games\\game.exe", 0xc640b711u},
        {L"c:\\games\\game.exe", 0x0a5b6d91u},  // another spelling, another code
        {L"\u00e9t\u00e9", 0x5b40a551u},
        {L"\U0001F3AE", 0xe2d08f18u},  // a surrogate pair: four bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(LaunchCode(row.text), row.code);
    }
}

class ProcessOps : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AddProfile(main, L"A", Settings()), 0);
        ASSERT_EQ(AddProfile(main, L"B", Settings()), 1);
    }
    static ProfileSettings Settings() { return ProfileSettings{L"main", {}, {L"", L"", L"", L""}}; }
    size_t Count() { return main.config.processBindings.size(); }
    ProcessBinding& At(size_t i) { return *main.config.processBindings[i]; }
    OrvMain main;
};

TEST_F(ProcessOps, AddStoresTheDeviceFormAndTheCodeOfTheTextAsGiven) {
    EXPECT_EQ(AddProcess(main, L"C:\\Games\\game.exe", L"Game", L"B"), 0);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).devicePath, ToDevicePath(L"C:\\Games\\game.exe"));
    EXPECT_EQ(At(0).devicePath.rfind(L"\\Device\\", 0), 0u);
    EXPECT_EQ(At(0).programPath, L"C:\\Games\\game.exe");
    EXPECT_EQ(At(0).displayName, L"Game");
    EXPECT_EQ(At(0).profile, main.config.FindProfile(L"B"));
    EXPECT_EQ(At(0).launchCode, 0xc640b711u);
}

TEST_F(ProcessOps, TheSamePathTwiceMakesTwoBindingsAndRemoveTakesTheFirst) {
    EXPECT_EQ(AddProcess(main, L"C:\\g.exe", L"first", L"A"), 0);
    EXPECT_EQ(AddProcess(main, L"C:\\g.exe", L"second", L"B"), 1);
    ASSERT_EQ(Count(), 2u);
    EXPECT_TRUE(RemoveProcess(main, L"C:\\g.exe"));
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).displayName, L"second");
    EXPECT_TRUE(RemoveProcess(main, L"C:\\g.exe"));
    EXPECT_FALSE(RemoveProcess(main, L"C:\\g.exe"));
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ProcessOps, UpdateChangesTheFirstBindingOrAddsOne) {
    EXPECT_TRUE(UpdateProcess(main, L"C:\\g.exe", L"added", L"A"));  // no binding yet: added
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).profile, main.config.FindProfile(L"A"));
    // Same device form, other spelling: the binding is updated, its program
    // path stays, its code follows the new text.
    EXPECT_TRUE(UpdateProcess(main, L"c:\\g.exe", L"renamed", L"B"));
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).displayName, L"renamed");
    EXPECT_EQ(At(0).profile, main.config.FindProfile(L"B"));
    EXPECT_EQ(At(0).programPath, L"C:\\g.exe");
    EXPECT_EQ(At(0).launchCode, LaunchCode(L"c:\\g.exe"));
    // A binding left without its profile gets one again.
    ASSERT_TRUE(RemoveProfile(main, L"B"));
    EXPECT_EQ(At(0).profile, nullptr);
    EXPECT_TRUE(UpdateProcess(main, L"C:\\g.exe", L"back", L"A"));
    EXPECT_EQ(At(0).profile, main.config.FindProfile(L"A"));
}

TEST_F(ProcessOps, PathsWithoutDeviceFormAndUnknownProfilesChangeNothing) {
    ASSERT_EQ(AddProcess(main, L"C:\\g.exe", L"kept", L"A"), 0);
    const wchar_t* noDevice[] = {L"g.exe", L"\\\\server\\share\\g.exe", L"C:", L""};
    for (const wchar_t* path : noDevice) {
        SCOPED_TRACE(testing::Message() << "path length " << wcslen(path));
        EXPECT_EQ(AddProcess(main, path, L"x", L"A"), -1);
        EXPECT_FALSE(UpdateProcess(main, path, L"x", L"A"));
        EXPECT_FALSE(RemoveProcess(main, path));
    }
    EXPECT_EQ(AddProcess(main, L"C:\\h.exe", L"x", L"nobody"), -1);
    EXPECT_FALSE(UpdateProcess(main, L"C:\\h.exe", L"x", L"nobody"));  // would add: refused
    EXPECT_FALSE(UpdateProcess(main, L"C:\\g.exe", L"x", L"nobody"));  // exists: refused
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).displayName, L"kept");
    EXPECT_EQ(At(0).profile, main.config.FindProfile(L"A"));
}

TEST_F(ProcessOps, ClearRemovesEveryBinding) {
    ASSERT_EQ(AddProcess(main, L"C:\\g.exe", L"g", L"A"), 0);
    ASSERT_EQ(AddProcess(main, L"C:\\h.exe", L"h", L"B"), 1);
    EXPECT_TRUE(ClearProcesses(main));
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(AddProcess(main, L"C:\\h.exe", L"h", L"B"), 0);
}
}  // namespace
