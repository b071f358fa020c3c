// The configuration operations against an engine object of orvane_core:
// which profile and page stay current, what pausing leaves alone, and the
// internal state the exports cannot show.
#include <windows.h>

#include <gtest/gtest.h>

#include "main/FunctionOps.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"

using namespace configops;

namespace {
ProfileSettings Settings(const wchar_t* startPage = L"main") {
    return ProfileSettings{startPage, {10, 11, 12, 90, 100, 5, 200}, {L"", L"", L"", L""}};
}
const PageWords kPage{static_cast<uint32_t>(-1), 0x01000A0Au, 0, 0, 0, 0, 0};
FunctionWords Words(uint32_t trigger, uint32_t action, uint32_t p1, uint32_t p2, uint32_t p3,
                    uint32_t position = 0) {
    return FunctionWords{trigger, action, 0x00000007u, {p1, p2, p3}, position, 0x1234u, 0x00000064u};
}

class ConfigOps : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AddProfile(main, L"A", Settings()), 0);
        ASSERT_EQ(AddProfile(main, L"B", Settings()), 1);
        ASSERT_EQ(AddPage(main, L"A", L"main", kPage), 0);
        ASSERT_EQ(AddPage(main, L"A", L"second", kPage), 1);
        ASSERT_EQ(AddPage(main, L"B", L"main", kPage), 0);
    }
    OrvMain main;
};
}  // namespace

TEST_F(ConfigOps, AddingAProfileDoesNotMakeItCurrent) {
    EXPECT_EQ(main.currentProfile, nullptr);
    EXPECT_EQ(AddProfile(main, L"A", Settings()), 0);  // duplicate
    EXPECT_EQ(main.config.profiles.size(), 2u);
    EXPECT_TRUE(SetProfile(main, L"B"));
    EXPECT_EQ(main.currentProfile, main.config.FindProfile(L"B"));
    EXPECT_EQ(AddProfile(main, L"C", Settings()), 2);
    EXPECT_EQ(main.currentProfile, main.config.FindProfile(L"B"));
    EXPECT_FALSE(SetProfile(main, L"c"));
    EXPECT_EQ(main.currentProfile, main.config.FindProfile(L"B"));
}

TEST_F(ConfigOps, RemovingTheCurrentProfileLeavesNone) {
    ASSERT_TRUE(SetProfile(main, L"A"));
    Profile* a = main.currentProfile;
    main.currentPage = a->pages[1].get();  // as the engine's page report would
    main.config.AddBindingRecord(L"\\dev\\g.exe", L"C:\\g.exe", L"G", L"A", 1);
    EXPECT_TRUE(RemoveProfile(main, L"A"));
    EXPECT_EQ(main.currentProfile, nullptr);
    EXPECT_EQ(main.currentPage, nullptr);
    EXPECT_EQ(main.config.processBindings[0]->profile, nullptr);
    EXPECT_FALSE(main.ActivateProfile());  // nothing to activate until a profile is made current
    EXPECT_TRUE(SetProfile(main, L"B"));
    EXPECT_TRUE(main.ActivateProfile());
}

TEST_F(ConfigOps, RemovingAnotherProfileKeepsTheCurrentOne) {
    ASSERT_TRUE(SetProfile(main, L"A"));
    Profile* a = main.currentProfile;
    main.currentPage = a->pages[0].get();
    EXPECT_TRUE(RemoveProfile(main, L"B"));
    EXPECT_FALSE(RemoveProfile(main, L"B"));
    EXPECT_EQ(main.currentProfile, a);
    EXPECT_EQ(main.currentPage, a->pages[0].get());
}

TEST_F(ConfigOps, CurrentPageFollowsPageRemoval) {
    ASSERT_TRUE(SetProfile(main, L"A"));
    Profile* a = main.currentProfile;
    Page* second = a->pages[1].get();
    main.currentPage = second;
    EXPECT_TRUE(RemovePage(main, L"A", L"main"));  // not the current page
    EXPECT_EQ(main.currentPage, second);
    EXPECT_FALSE(RemovePage(main, L"A", L"main"));
    EXPECT_TRUE(RemovePage(main, L"A", L"second"));
    EXPECT_EQ(main.currentPage, nullptr);
    ASSERT_EQ(AddPage(main, L"A", L"again", kPage), 0);
    main.currentPage = a->pages[0].get();
    EXPECT_TRUE(ClearPage(main, L"B"));  // another profile's pages
    EXPECT_NE(main.currentPage, nullptr);
    EXPECT_TRUE(ClearPage(main, L"A"));
    EXPECT_EQ(main.currentPage, nullptr);
    EXPECT_TRUE(a->pages.empty());
    EXPECT_EQ(main.currentProfile, a);
}

TEST_F(ConfigOps, ClearProfileForgetsEverythingButBindings) {
    ASSERT_TRUE(SetProfile(main, L"B"));
    main.currentPage = main.currentProfile->pages[0].get();
    main.config.AddBindingRecord(L"\\dev\\g.exe", L"C:\\g.exe", L"G", L"B", 1);
    EXPECT_TRUE(ClearProfile(main));
    EXPECT_TRUE(main.config.profiles.empty());
    EXPECT_EQ(main.currentProfile, nullptr);
    EXPECT_EQ(main.currentPage, nullptr);
    ASSERT_EQ(main.config.processBindings.size(), 1u);
    EXPECT_EQ(main.config.processBindings[0]->profile, nullptr);
}

TEST_F(ConfigOps, InitialProfileNamesOnlyExistingProfiles) {
    EXPECT_TRUE(InitialProfile(main, L"B"));
    EXPECT_EQ(main.defaultProfileName, L"B");
    EXPECT_TRUE(InitialProfile(main, L"b"));
    EXPECT_EQ(main.defaultProfileName, L"");
    EXPECT_TRUE(InitialProfile(main, L"A"));
    EXPECT_TRUE(RemoveProfile(main, L"A"));
    EXPECT_EQ(main.defaultProfileName, L"A");  // survives removal, simply stops matching
    EXPECT_EQ(main.currentProfile, nullptr);
}

TEST_F(ConfigOps, UpdateProfileRenamesWithoutUniquenessCheck) {
    Profile* b = main.config.FindProfile(L"B");
    ProfileSettings s = Settings(L"elsewhere");
    s.inputParams[6] = 999;
    EXPECT_TRUE(UpdateProfile(main, L"B", L"A", s));
    EXPECT_EQ(b->name, L"A");
    EXPECT_EQ(b->startPage, L"elsewhere");
    EXPECT_EQ(b->rampTime, 999);
    EXPECT_EQ(main.config.FindProfile(L"A"), main.config.profiles[0].get());  // first match wins
    EXPECT_EQ(main.config.FindProfile(L"B"), nullptr);
    EXPECT_FALSE(UpdateProfile(main, L"B", L"C", s));
    EXPECT_EQ(main.config.FindProfile(L"C"), nullptr);
}

TEST_F(ConfigOps, UpdatePageKeepsItsFunctions) {
    ASSERT_EQ(AddFunction(main, L"A", L"second", Words(0x30000, KindKeys, 0x41, 0, 0)), 0);
    Page* page = main.config.FindPage(L"A", L"second");
    const PageWords changed{1, 0x07000000u, 0x02000000u, 1, 0x00C80064u, 0x5050u, 0x000A0002u};
    EXPECT_TRUE(UpdatePage(main, L"A", L"second", L"renamed", changed));
    EXPECT_EQ(main.config.FindPage(L"A", L"renamed"), page);
    EXPECT_EQ(page->padIndex, 1);
    EXPECT_EQ(page->pairMode[0], PairSectorWide);
    EXPECT_EQ(page->pairMode[1], PairSector);
    EXPECT_EQ(page->holdTime2, 200);
    EXPECT_EQ(page->threshold2, 800);
    EXPECT_EQ(page->outputPeriod, 10);
    EXPECT_EQ(page->functions.size(), 1u);
    EXPECT_FALSE(UpdatePage(main, L"A", L"second", L"x", changed));
    EXPECT_FALSE(UpdatePage(main, L"Z", L"main", L"x", changed));
}

TEST_F(ConfigOps, UpdateFunctionByOccurrence) {
    const uint32_t button = 0x30000;
    ASSERT_EQ(AddFunction(main, L"A", L"main", Words(button, KindKeys, 0x41, 0x42, 0x43)), 0);
    ASSERT_EQ(AddFunction(main, L"A", L"main", Words(0xC011, KindKeys, 0x44, 0, 0)), 1);
    Page* page = main.config.FindPage(L"A", L"main");

    // Occurrence 1 of the button does not exist yet: it is added (full path).
    EXPECT_TRUE(UpdateFunction(main, L"A", L"main", 1, Words(button, KindKeys, 0x51, 0, 0)));
    ASSERT_EQ(page->functions.size(), 3u);
    EXPECT_EQ(page->functions[2]->keySets[0].keys[0], 0x51);

    // Occurrence 0 changes in place.
    Function* first = page->functions[0].get();
    EXPECT_TRUE(UpdateFunction(main, L"A", L"main", 0,
                               FunctionWords{button, KindKeys | 0x200u, 0x05000000u, {0x61, 0x62, 0x63}, 0, 77, 500}));
    EXPECT_EQ(page->functions[0].get(), first);
    EXPECT_EQ(first->fields.outputMode, ModeToggle);
    EXPECT_EQ(first->link.targetPage, 5);
    EXPECT_EQ(first->launchCode, 77u);
    EXPECT_EQ(first->delayMs, 500);
    EXPECT_EQ(first->keySets[2].keys[0], 0x63);

    // Negative occurrences and missing pages add nothing.
    for (int32_t bad : {-1, INT32_MIN}) EXPECT_FALSE(UpdateFunction(main, L"A", L"main", bad, Words(button, 1, 0, 0, 0)));
    EXPECT_FALSE(UpdateFunction(main, L"A", L"absent", 0, Words(button, 1, 0, 0, 0)));
    EXPECT_FALSE(UpdateFunction(main, L"Z", L"main", 0, Words(button, 1, 0, 0, 0)));
    EXPECT_EQ(page->functions.size(), 3u);
    // The trigger never changes: another trigger addresses other functions.
    EXPECT_EQ(first->trigger, button);
}

TEST_F(ConfigOps, KindChangeFromMouseToTwoKeepsParameters) {
    const uint32_t mouse = KindMouse | (1u << 28);
    ASSERT_EQ(AddFunction(main, L"A", L"main", Words(0x40000, mouse, 0x3F, 0x20, 0x1F, 0x00C80065u)), 0);
    Function* f = main.config.FindPage(L"A", L"main")->functions[0].get();
    ASSERT_EQ(f->mouseBlocks[0].moveX, -1);
    ASSERT_EQ(f->positionX, 100);

    EXPECT_TRUE(UpdateFunction(main, L"A", L"main", 0, Words(0x40000, 2, 0x11, 0x12, 0x13, 0x00010001u)));
    EXPECT_EQ(f->fields.kind, 2u);
    EXPECT_EQ(f->params[0], 0x3Fu);
    EXPECT_EQ(f->params[1], 0x20u);
    EXPECT_EQ(f->params[2], 0x1Fu);
    EXPECT_EQ(f->mouseBlocks[1].moveX, -32);
    EXPECT_EQ(f->position, 0x00C80065u);
    EXPECT_EQ(f->positionX, 100);
    EXPECT_EQ(f->positionY, 199);

    // Back to the mouse kind: new blocks and position.
    EXPECT_TRUE(UpdateFunction(main, L"A", L"main", 0, Words(0x40000, KindMouse, 0x01, 0, 0, 0)));
    EXPECT_EQ(f->mouseBlocks[0].moveX, 1);
    EXPECT_EQ(f->positionX, -1);
    // To keys: key sets replace the parameters, the mouse view is cleared.
    EXPECT_TRUE(UpdateFunction(main, L"A", L"main", 0, Words(0x40000, KindKeys, 0x00001110u, 0, 0)));
    EXPECT_EQ(f->keySets[0].keys[1], 0x11);
    EXPECT_EQ(f->mouseBlocks[0].moveX, 0);
}

TEST_F(ConfigOps, RemoveAndClearFunctions) {
    const uint32_t b = 0x30000;
    ASSERT_EQ(AddFunction(main, L"A", L"main", Words(b, KindKeys, 1, 0, 0)), 0);
    ASSERT_EQ(AddFunction(main, L"A", L"main", Words(b, 0, 0, 0, 0)), 1);  // inert, still stored
    EXPECT_EQ(AddFunction(main, L"A", L"absent", Words(b, KindKeys, 1, 0, 0)), -1);
    EXPECT_EQ(AddFunction(main, L"Q", L"main", Words(b, KindKeys, 1, 0, 0)), -1);
    Page* page = main.config.FindPage(L"A", L"main");
    EXPECT_FALSE(RemoveFunction(main, L"A", L"main", b, 2));
    EXPECT_FALSE(RemoveFunction(main, L"A", L"main", b, -1));
    EXPECT_FALSE(RemoveFunction(main, L"A", L"main", b + 1, 0));
    EXPECT_EQ(page->functions.size(), 2u);
    EXPECT_TRUE(RemoveFunction(main, L"A", L"main", b, 1));
    ASSERT_EQ(page->functions.size(), 1u);
    EXPECT_EQ(page->functions[0]->fields.kind, KindKeys);
    EXPECT_FALSE(ClearFunction(main, L"A", L"absent"));
    EXPECT_TRUE(ClearFunction(main, L"A", L"main"));
    EXPECT_TRUE(page->functions.empty());
}

TEST_F(ConfigOps, PausedChangesRecordsOnly) {
    EXPECT_TRUE(main.Pause());
    EXPECT_TRUE(main.ActivateProfile());  // paused: nothing to do, success
    EXPECT_TRUE(main.RearmProfile());
    EXPECT_TRUE(SetProfile(main, L"A"));
    EXPECT_EQ(main.currentProfile, main.config.FindProfile(L"A"));
    EXPECT_EQ(AddProfile(main, L"C", Settings()), 2);
    EXPECT_TRUE(RemoveProfile(main, L"A"));
    EXPECT_EQ(main.currentProfile, nullptr);
    EXPECT_TRUE(main.ActivateProfile());
    EXPECT_FALSE(main.Resume());  // resumed without a current profile
}

TEST_F(ConfigOps, ClearAllDataRemovesProfilesAndBindings) {
    ASSERT_TRUE(SetProfile(main, L"A"));
    main.config.AddBindingRecord(L"\\dev\\g.exe", L"C:\\g.exe", L"G", L"A", 1);
    main.config.AddJoyAssignment();
    EXPECT_TRUE(main.ClearAllData());
    EXPECT_TRUE(main.config.profiles.empty());
    EXPECT_TRUE(main.config.processBindings.empty());
    EXPECT_EQ(main.currentProfile, nullptr);
    EXPECT_EQ(main.config.joyAssignments.size(), 1u);  // kept: one per opened joystick
    EXPECT_TRUE(main.End());
    EXPECT_TRUE(main.config.joyAssignments.empty());
}

TEST_F(ConfigOps, SwitchProfileRefusesARecordNoLongerStored) {
    Profile* b = main.config.FindProfile(L"B");
    EXPECT_TRUE(main.SwitchProfile(b));
    EXPECT_EQ(main.currentProfile, b);
    EXPECT_TRUE(main.SwitchProfile(b));  // already current
    // A caller that looked a profile up before it was removed.
    Profile* a = main.config.FindProfile(L"A");
    ASSERT_TRUE(RemoveProfile(main, L"A"));
    EXPECT_FALSE(main.SwitchProfile(a));
    EXPECT_EQ(main.currentProfile, b);
}
