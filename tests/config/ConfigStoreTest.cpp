// The store's record operations: first match by exact name, positions as
// indices, owned records, occurrences.
#include <gtest/gtest.h>

#include "config/ConfigStore.h"

namespace {
ProfileSettings Settings(const wchar_t* startPage = L"start") {
    return ProfileSettings{startPage, {1, 2, 3, 4, 5, 6, 7}, {L"a.wav", L"b.wav", L"c.wav", L"d.wav"}};
}
const PageWords kPlain{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0};
FunctionWords Fn(uint32_t trigger, uint32_t action = KindKeys, uint32_t p1 = 0x41) {
    return FunctionWords{trigger, action, 0, {p1, 0x42, 0x43}, 0, 0, 0};
}
}  // namespace

TEST(ConfigStore, ProfileLookupIsExactAndFirst) {
    ConfigStore store;
    Profile& a = store.AddProfileRecord(L"Game", Settings());
    Profile& b = store.AddProfileRecord(L"game", Settings());
    Profile& c = store.AddProfileRecord(L"Game", Settings());  // the store itself does not refuse
    EXPECT_EQ(store.FindProfile(L"Game"), &a);
    EXPECT_EQ(store.FindProfile(L"game"), &b);
    EXPECT_EQ(store.FindProfile(L"Game "), nullptr);
    EXPECT_EQ(store.FindProfile(L""), nullptr);
    EXPECT_EQ(store.IndexOf(&c), 2);
    EXPECT_EQ(a.config, &store);
    EXPECT_EQ(a.stickDeadZone, 1);
    EXPECT_EQ(a.rampTime, 7);
    EXPECT_EQ(a.cycleSoundPath, L"c.wav");
    EXPECT_TRUE(store.RemoveProfileRecord(L"Game"));
    EXPECT_EQ(store.FindProfile(L"Game"), &c);  // the later one remains
    EXPECT_EQ(store.IndexOf(&b), 0);
    EXPECT_FALSE(store.RemoveProfileRecord(L"absent"));
    EXPECT_EQ(store.profiles.size(), 2u);
}

TEST(ConfigStore, NamesWithEmbeddedDifferencesAndLongNames) {
    ConfigStore store;
    const std::wstring longName(10000, L'x');
    std::wstring almost = longName;
    almost.back() = L'y';
    Profile& p = store.AddProfileRecord(longName, Settings());
    EXPECT_EQ(store.FindProfile(longName), &p);
    EXPECT_EQ(store.FindProfile(almost), nullptr);
    EXPECT_EQ(store.FindProfile(longName.substr(1)), nullptr);
}

TEST(ConfigStore, RemovingAProfileUnbindsItsBindingsOnly) {
    ConfigStore store;
    Profile& keep = store.AddProfileRecord(L"keep", Settings());
    store.AddProfileRecord(L"drop", Settings());
    ProcessBinding* b1 = store.AddBindingRecord(L"\\dev\\a.exe", L"C:\\a.exe", L"A", L"drop", 11);
    ProcessBinding* b2 = store.AddBindingRecord(L"\\dev\\b.exe", L"C:\\b.exe", L"B", L"keep", 22);
    EXPECT_EQ(store.AddBindingRecord(L"\\dev\\c.exe", L"C:\\c.exe", L"C", L"none", 33), nullptr);
    ASSERT_TRUE(b1 && b2);
    ASSERT_EQ(store.processBindings.size(), 2u);
    EXPECT_TRUE(store.RemoveProfileRecord(L"drop"));
    EXPECT_EQ(store.processBindings.size(), 2u);
    EXPECT_EQ(b1->profile, nullptr);
    EXPECT_EQ(b2->profile, &keep);
    store.ClearProfiles();
    EXPECT_EQ(b2->profile, nullptr);
    EXPECT_EQ(store.processBindings.size(), 2u);
}

TEST(ConfigStore, BindingsFirstMatchByDevicePath) {
    ConfigStore store;
    store.AddProfileRecord(L"p", Settings());
    ProcessBinding* first = store.AddBindingRecord(L"\\dev\\x.exe", L"C:\\x.exe", L"one", L"p", 1);
    ProcessBinding* second = store.AddBindingRecord(L"\\dev\\x.exe", L"c:\\X.exe", L"two", L"p", 2);
    EXPECT_EQ(store.FindBinding(L"\\dev\\x.exe"), first);
    EXPECT_EQ(store.FindBinding(L"\\DEV\\x.exe"), nullptr);
    EXPECT_TRUE(store.RemoveBindingRecord(L"\\dev\\x.exe"));
    EXPECT_EQ(store.FindBinding(L"\\dev\\x.exe"), second);
    EXPECT_FALSE(store.RemoveBindingRecord(L"\\dev\\y.exe"));
    EXPECT_EQ(second->displayName, L"two");
    EXPECT_EQ(second->programPath, L"c:\\X.exe");
    EXPECT_EQ(second->launchCode, 2u);
}

TEST(ConfigStore, PagesFirstMatchInFirstProfile) {
    ConfigStore store;
    Profile& p1 = store.AddProfileRecord(L"p", Settings());
    Profile& p2 = store.AddProfileRecord(L"p", Settings());
    Page& a = store.AddPageRecord(p1, L"main", kPlain);
    Page& b = store.AddPageRecord(p1, L"main", kPlain);
    store.AddPageRecord(p2, L"only-in-second", kPlain);
    EXPECT_EQ(store.FindPage(L"p", L"main"), &a);
    EXPECT_EQ(store.FindPage(L"p", L"only-in-second"), nullptr);  // the first profile named p has none
    EXPECT_EQ(a.profile, &p1);
    EXPECT_TRUE(store.RemovePageRecord(p1, L"main"));
    EXPECT_EQ(store.FindPage(L"p", L"main"), &b);
    EXPECT_FALSE(store.RemovePageRecord(p1, L"other"));
    store.ClearPages(p1);
    EXPECT_TRUE(p1.pages.empty());
    EXPECT_EQ(p2.pages.size(), 1u);
}

TEST(ConfigStore, PageSettingsDecodedFromTheSevenWords) {
    ConfigStore store;
    Profile& p = store.AddProfileRecord(L"p", Settings());
    const PageWords words{2, 0x0300F01Eu, 0x0B000000u, 0x101u, 0x01F400FAu, 0x0000FF50u, 0x00280005u};
    Page& page = store.AddPageRecord(p, L"x", words);
    EXPECT_EQ(page.padIndex, 2);
    EXPECT_EQ(page.pairMode[0], PairDiagonal);
    EXPECT_EQ(page.pairSpan[0], 300);
    EXPECT_EQ(page.pairDiagonal[0], -160);
    EXPECT_EQ(page.pairMode[1], PairOff);
    EXPECT_EQ(page.hat8Way, 1);
    EXPECT_EQ(page.holdTime1, 250);
    EXPECT_EQ(page.holdTime2, 500);
    EXPECT_EQ(page.threshold1, 800);
    EXPECT_EQ(page.threshold2, 2550);
    EXPECT_EQ(page.outputDelay, 5);
    EXPECT_EQ(page.outputPeriod, 40);
}

TEST(ConfigStore, FunctionParametersOnlyForKeyAndMouseKinds) {
    ConfigStore store;
    Page& page = store.AddPageRecord(store.AddProfileRecord(L"p", Settings()), L"x", kPlain);
    struct Row { uint32_t action; uint32_t params[3]; uint32_t position; int32_t x; uint8_t key0; int32_t moveX; };
    const Row rows[] = {
        {KindKeys, {0x41, 0x42, 0x43}, 0x00000000u, -1, 0x41, 0},
        {KindKeys, {0x41, 0x42, 0x43}, 0x00640065u, -1, 0x41, 0},  // keys ignore the position
        {KindMouse | (1u << 28), {0x3F, 0x20, 0x1F}, 0x00640065u, 100, 0, -1},
        {KindMouse, {0x3F, 0x20, 0x1F}, 0, -1, 0, -1},
        {2, {0x41, 0x42, 0x43}, 0x00640065u, -1, 0, 0},
        {0, {0x41, 0x42, 0x43}, 0x00640065u, -1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.action);
        Function& f = store.AddFunctionRecord(
            page, FunctionWords{0x50000, r.action, 0x03000102u, {r.params[0], r.params[1], r.params[2]}, r.position,
                                0xABCDu, 0x0001012Cu});
        EXPECT_EQ(f.page, &page);
        EXPECT_EQ(f.trigger, 0x50000u);
        EXPECT_EQ(f.buttonField, 0x50000u);
        EXPECT_EQ(f.fields.kind, r.action & 0xFF);
        EXPECT_EQ(f.link.modifier1Code, 0x20000u);
        EXPECT_EQ(f.link.modifier2Code, 0x10000u);
        EXPECT_EQ(f.link.targetPage, 3);
        EXPECT_EQ(f.launchCode, 0xABCDu);
        EXPECT_EQ(f.delayMs, 300);
        const bool stored = (r.action & 0xFF) == KindKeys || (r.action & 0xFF) == KindMouse;
        EXPECT_EQ(f.params[0], stored ? r.params[0] : 0u);
        EXPECT_EQ(f.params[2], stored ? r.params[2] : 0u);
        EXPECT_EQ(f.keySets[0].keys[0], r.key0);
        EXPECT_EQ(f.mouseBlocks[0].moveX, r.moveX);
        EXPECT_EQ(f.positionX, r.x);
        if ((r.action & 0xFF) == KindMouse) {
            EXPECT_EQ(f.mouseBlocks[1].moveX, -32);
            EXPECT_EQ(f.mouseBlocks[2].moveX, 31);
        }
    }
}

TEST(ConfigStore, OccurrencesCountPerTrigger) {
    ConfigStore store;
    Page& page = store.AddPageRecord(store.AddProfileRecord(L"p", Settings()), L"x", kPlain);
    Function& a0 = store.AddFunctionRecord(page, Fn(0x30000, KindKeys, 1));
    store.AddFunctionRecord(page, Fn(0xC011, KindKeys, 2));
    Function& a1 = store.AddFunctionRecord(page, Fn(0x30000, KindKeys, 3));
    Function& a2 = store.AddFunctionRecord(page, Fn(0x30000, KindKeys, 4));
    std::vector<Function*> with = store.FunctionsWithTrigger(page, 0x30000);
    ASSERT_EQ(with.size(), 3u);
    EXPECT_EQ(with[0], &a0);
    EXPECT_EQ(with[1], &a1);
    EXPECT_EQ(with[2], &a2);
    struct Row { int32_t occurrence; Function* expected; };
    const Row rows[] = {{0, &a0}, {1, &a1}, {2, &a2}, {3, nullptr}, {-1, nullptr}, {INT32_MIN, nullptr},
                        {INT32_MAX, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.occurrence);
        EXPECT_EQ(store.FindFunction(page, 0x30000, r.occurrence), r.expected);
        EXPECT_FALSE(r.expected == nullptr && store.RemoveFunctionRecord(page, 0x30000, r.occurrence));
    }
    EXPECT_EQ(page.functions.size(), 4u);
    EXPECT_TRUE(store.RemoveFunctionRecord(page, 0x30000, 1));
    ASSERT_EQ(page.functions.size(), 3u);
    EXPECT_EQ(store.FindFunction(page, 0x30000, 1)->params[0], 4u);  // the third moved up
    EXPECT_EQ(page.functions[1]->trigger, 0xC011u);                  // the other trigger kept its place
    store.ClearFunctions(page);
    EXPECT_TRUE(page.functions.empty());
}

TEST(ConfigStore, JoyAssignmentsDefaultsAndRange) {
    ConfigStore store;
    JoyAssignment& a = store.AddJoyAssignment();
    store.AddJoyAssignment();
    EXPECT_EQ(a.config, &store);
    EXPECT_EQ(a.joyId, -1);
    EXPECT_EQ(a.deadZone, 1);
    EXPECT_EQ(a.saturation, 99);
    EXPECT_EQ(a.scale, 100);
    EXPECT_EQ(a.rotation0, 0);
    EXPECT_EQ(a.rotation1, 0);
    EXPECT_TRUE(a.remaps.empty() && a.pairSources.empty());
    for (int32_t bad : {-1, 2, INT32_MIN, INT32_MAX}) EXPECT_EQ(store.JoyAssignmentAt(bad), nullptr) << bad;
    EXPECT_EQ(store.JoyAssignmentAt(0), &a);
    a.joyId = 2;
    a.deadZone = 7;
    a.rotation1 = 90;
    a.remaps.push_back(std::make_unique<InputRemap>(InputRemap{0xC011, 0xC041}));
    a.ResetLimits();
    EXPECT_EQ(a.joyId, -1);
    EXPECT_EQ(a.deadZone, 1);
    EXPECT_EQ(a.rotation1, 0);
    EXPECT_EQ(a.remaps.size(), 1u);  // the lists are reset elsewhere
    store.ClearJoyAssignments();
    EXPECT_TRUE(store.joyAssignments.empty());
}
