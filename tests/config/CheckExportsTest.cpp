// The profile check and the state queries of the shipped OrvaneRun.dll, as a
// host calls them. Each row of the check's table builds one small profile
// through the exports and expects exactly its findings. No controller is
// attached here, so no axis value can move.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

using I = int32_t;
constexpr I W(uint32_t word) { return static_cast<I>(word); }

struct Host {
    explicit Host(HMODULE d) : dll(d) {
#define ORV_RESOLVE(name) name = Proc<decltype(&::name)>(dll, #name)
        ORV_RESOLVE(API_BeginOrv);
        ORV_RESOLVE(API_EndOrv);
        ORV_RESOLVE(API_AddProfile);
        ORV_RESOLVE(API_UpdateProfile);
        ORV_RESOLVE(API_RemoveProfile);
        ORV_RESOLVE(API_SetProfile);
        ORV_RESOLVE(API_AddPage);
        ORV_RESOLVE(API_UpdatePage);
        ORV_RESOLVE(API_AddFunction);
        ORV_RESOLVE(API_AddProcess);
        ORV_RESOLVE(API_GetLaunchCode);
        ORV_RESOLVE(API_ClearAllData);
        ORV_RESOLVE(API_PauseOrv);
        ORV_RESOLVE(API_ResumeOrv);
        ORV_RESOLVE(API_GetCurrentProfile);
        ORV_RESOLVE(API_GetCurrentPage);
        ORV_RESOLVE(API_IsPreview);
        ORV_RESOLVE(API_CheckProfile);
#undef ORV_RESOLVE
    }
    bool Complete() const {
        return API_BeginOrv && API_EndOrv && API_AddProfile && API_UpdateProfile && API_RemoveProfile &&
               API_SetProfile && API_AddPage && API_UpdatePage && API_AddFunction && API_AddProcess &&
               API_GetLaunchCode && API_ClearAllData && API_PauseOrv && API_ResumeOrv && API_GetCurrentProfile &&
               API_GetCurrentPage && API_IsPreview && API_CheckProfile;
    }
    I Profile(const wchar_t* name, const wchar_t* start = L"main", I multiplier = 100) {
        return API_AddProfile(name, start, 0, 0, 0, 100, multiplier, 0, 0, L"", L"", L"", L"");
    }
    I Page(const wchar_t* profile, const wchar_t* page, I padIndex = -1, uint32_t pair0 = 0, uint32_t hat8Way = 0) {
        return API_AddPage(profile, page, padIndex, W(pair0), 0, W(hat8Way), 0, W(ORV_THRESHOLD_WORD(50, 0)), 0);
    }
    I Function(const wchar_t* profile, const wchar_t* page, uint32_t code, uint32_t action, uint32_t links,
               uint32_t p1, uint32_t p2 = 0, uint32_t p3 = 0, uint32_t launchCode = 0) {
        return API_AddFunction(profile, page, W(code), W(action), W(links), W(p1), W(p2), W(p3), 0, W(launchCode), 0);
    }

    HMODULE dll;
    decltype(&::API_BeginOrv) API_BeginOrv = nullptr;
    decltype(&::API_EndOrv) API_EndOrv = nullptr;
    decltype(&::API_AddProfile) API_AddProfile = nullptr;
    decltype(&::API_UpdateProfile) API_UpdateProfile = nullptr;
    decltype(&::API_RemoveProfile) API_RemoveProfile = nullptr;
    decltype(&::API_SetProfile) API_SetProfile = nullptr;
    decltype(&::API_AddPage) API_AddPage = nullptr;
    decltype(&::API_UpdatePage) API_UpdatePage = nullptr;
    decltype(&::API_AddFunction) API_AddFunction = nullptr;
    decltype(&::API_AddProcess) API_AddProcess = nullptr;
    decltype(&::API_GetLaunchCode) API_GetLaunchCode = nullptr;
    decltype(&::API_ClearAllData) API_ClearAllData = nullptr;
    decltype(&::API_PauseOrv) API_PauseOrv = nullptr;
    decltype(&::API_ResumeOrv) API_ResumeOrv = nullptr;
    decltype(&::API_GetCurrentProfile) API_GetCurrentProfile = nullptr;
    decltype(&::API_GetCurrentPage) API_GetCurrentPage = nullptr;
    decltype(&::API_IsPreview) API_IsPreview = nullptr;
    decltype(&::API_CheckProfile) API_CheckProfile = nullptr;
};

struct Finding {
    I code;
    std::wstring page;
    I function;
    bool operator==(const Finding& o) const { return code == o.code && page == o.page && function == o.function; }
};
void PrintTo(const Finding& f, std::ostream* os) {
    *os << "{" << f.code << ", " << testing::PrintToString(f.page) << ", " << f.function << "}";
}

std::vector<Finding> g_found;
std::vector<std::wstring> g_texts;
int32_t ORV_CALLBACK Record(int32_t code, const wchar_t* page, int32_t function, const wchar_t* text) {
    g_found.push_back({code, page, function});
    g_texts.push_back(text);
    return 0;
}

class CheckExports : public testing::Test {
protected:
    void SetUp() override {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_TRUE(dll) << GetLastError();
        host = std::make_unique<Host>(dll);
        ASSERT_TRUE(host->Complete());
        ASSERT_EQ(host->API_BeginOrv(), 1);
    }
    void TearDown() override {
        if (host) host->API_EndOrv();
        host.reset();
        if (dll) FreeLibrary(dll);
    }
    // Checks R, expecting the callback to have told exactly what it counted.
    std::vector<Finding> Check(const wchar_t* profile = L"R") {
        g_found.clear();
        g_texts.clear();
        const I n = host->API_CheckProfile(profile, &Record);
        EXPECT_EQ(n, static_cast<I>(g_found.size()));
        for (const std::wstring& t : g_texts) EXPECT_FALSE(t.empty());
        EXPECT_EQ(host->API_CheckProfile(profile, nullptr), n);  // counted alone
        return g_found;
    }
    HMODULE dll = nullptr;
    std::unique_ptr<Host> host;
};

const uint32_t kKeys = ORV_ACTION_KIND(ORV_KIND_KEYS);
const uint32_t kMouse = ORV_ACTION_KIND(ORV_KIND_MOUSE);
const uint32_t kA = ORV_KEYS('A', 0, 0, 0), kB = ORV_KEYS('B', 0, 0, 0);
const uint32_t kPairWord = ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_SECTOR);
const uint32_t kPageSwitch = kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) | ORV_ACTION_SPECIAL_STEP(1);

struct Case {
    const char* what;
    void (*build)(Host& h);  // builds profile R
    std::vector<Finding> expected;
};

// Profile R with page "main" (and "alt" where a row needs a second page).
void Main(Host& h) {
    ASSERT_GE(h.Profile(L"R"), 0);
    ASSERT_EQ(h.Page(L"R", L"main"), 0);
}
void MainAlt(Host& h) {
    Main(h);
    ASSERT_EQ(h.Page(L"R", L"alt"), 1);
}

const Case kCases[] = {
    {"clean: buttons, hats, a slider past its threshold, a modifier, a cycle, a page switch with its anchor, a launch",
     [](Host& h) {
         MainAlt(h);
         const uint32_t launch = h.API_GetLaunchCode(L"C:\\games\\a.exe");
         ASSERT_GE(h.API_AddProcess(L"C:\\games\\a.exe", L"Game A", L"R"), 0);
         h.Function(L"R", L"main", ORV_BUTTON(1), kKeys, 0, kA);
         h.Function(L"R", L"main", ORV_BUTTON(2), kKeys | ORV_ACTION_MODIFIER1, ORV_LINK_WORD(5, 0, 0, 0), kA, kB);
         h.Function(L"R", L"main", ORV_BUTTON(3), kKeys | ORV_ACTION_CYCLE_STEP1, 0, kA, kB);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_SLIDER0, ORV_SUB_POSITIVE), kKeys | ORV_ACTION_THRESHOLD1, 0,
                    0, kB);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_UP), kKeys, 0, kA);
         h.Function(L"R", L"main", ORV_BUTTON(4), kMouse, 0, ORV_MOUSE_LEFT);
         h.Function(L"R", L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0);
         h.Function(L"R", L"alt", ORV_BUTTON(6), 0, 0, 0);
         h.Function(L"R", L"main", ORV_BUTTON(7), kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_LAUNCH) | ORV_ACTION_SPECIAL_STEP(1),
                    0, 0, 0, 0, launch);
         h.Function(L"R", L"main", ORV_BUTTON(8), kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_PRESS) | ORV_ACTION_SPECIAL_STEP(1),
                    ORV_LINK_WORD(0, 0, 9, 0), 0);
     },
     {}},
    {"clean: a page switch whose element is anchored on a later page",
     [](Host& h) {
         MainAlt(h);
         ASSERT_EQ(h.Page(L"R", L"third"), 2);
         h.Function(L"R", L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0);
         h.Function(L"R", L"third", ORV_BUTTON(6), 0, 0, 0);
     },
     {}},
    {"clean: a page switch whose element is a modifier on the target page",
     [](Host& h) {
         MainAlt(h);
         h.Function(L"R", L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0);
         h.Function(L"R", L"alt", ORV_BUTTON(2), kKeys | ORV_ACTION_MODIFIER1, ORV_LINK_WORD(6, 0, 0, 0), kA, kB);
     },
     {}},
    {"clean: pair directions and hat diagonals where the page reads them",
     [](Host& h) {
         ASSERT_GE(h.Profile(L"R"), 0);
         ASSERT_EQ(h.Page(L"R", L"main", -1, ORV_PAIR_WORD(90, 45, ORV_PAIR_MODE_SECTOR), ORV_HAT8WAY_WORD(1)), 0);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP_RIGHT), kKeys, 0, kA);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_DOWN_LEFT), kKeys, 0, kA);
     },
     {}},
    {"a profile without pages", [](Host& h) { ASSERT_GE(h.Profile(L"R"), 0); }, {{ORV_CHECK_NO_PAGES, L"", -1}}},
    {"a start page that names no page",
     [](Host& h) {
         ASSERT_GE(h.Profile(L"R", L"nowhere"), 0);
         ASSERT_EQ(h.Page(L"R", L"main"), 0);
     },
     {{ORV_CHECK_START_PAGE, L"", -1}}},
    {"a pad index on two pages",
     [](Host& h) {
         ASSERT_GE(h.Profile(L"R"), 0);
         ASSERT_EQ(h.Page(L"R", L"main", 1), 0);
         ASSERT_EQ(h.Page(L"R", L"other", 1), 1);
     },
     {{ORV_CHECK_PAD_INDEX_TWICE, L"main", -1}}},
    {"button 30", [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(30), kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NO_ELEMENT, L"main", 0}}},
    {"an unmatched code", [](Host& h) { Main(h); h.Function(L"R", L"main", 0x12345, kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NO_ELEMENT, L"main", 0}}},
    {"an axis with sub-index 3",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_X, 3), kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NO_ELEMENT, L"main", 0}}},
    {"a hat with sub-index 2",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_HAT1, 2), kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NO_ELEMENT, L"main", 0}}},
    {"the second button family", [](Host& h) { Main(h); h.Function(L"R", L"main", 0x1000000, kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NO_ELEMENT, L"main", 0}}},
    {"pair directions on a page whose pair is off",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP), kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NOT_READ, L"main", 0}}},
    {"an X half on a page that reads the stick as a pair",
     [](Host& h) {
         ASSERT_GE(h.Profile(L"R"), 0);
         ASSERT_EQ(h.Page(L"R", L"main", -1, kPairWord), 0);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE), kKeys, 0, kA);
     },
     {{ORV_CHECK_TRIGGER_NOT_READ, L"main", 0}}},
    {"a pair diagonal of a sector layout without diagonal width",
     [](Host& h) {
         ASSERT_GE(h.Profile(L"R"), 0);
         ASSERT_EQ(h.Page(L"R", L"main", -1, kPairWord), 0);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP_RIGHT), kKeys, 0, kA);
     },
     {{ORV_CHECK_TRIGGER_NOT_READ, L"main", 0}}},
    {"a main direction of the diagonal layout",
     [](Host& h) {
         ASSERT_GE(h.Profile(L"R"), 0);
         ASSERT_EQ(h.Page(L"R", L"main", -1, ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_DIAGONAL)), 0);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP), kKeys, 0, kA);
     },
     {{ORV_CHECK_TRIGGER_NOT_READ, L"main", 0}}},
    {"a hat diagonal without hat8Way",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_UP_RIGHT), kKeys, 0, kA); },
     {{ORV_CHECK_TRIGGER_NOT_READ, L"main", 0}}},
    {"an axis function while no controller has a scale",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_POSITIVE), kMouse, 0, ORV_MOUSE_BLOCK(8, 0, 0, 0));
     },
     {{ORV_CHECK_AXES_AT_ZERO, L"main", 0}}},
    {"a modifier bit without its button",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(2), kKeys | ORV_ACTION_MODIFIER1, 0, kA, kB); },
     {{ORV_CHECK_MODIFIER, L"main", 0}}},
    {"a modifier that is the trigger itself",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_BUTTON(5), kKeys | ORV_ACTION_MODIFIER2, ORV_LINK_WORD(0, 5, 0, 0), kA, 0, kB);
     },
     {{ORV_CHECK_MODIFIER, L"main", 0}}},
    {"a modifier above button 24",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_BUTTON(2), kKeys | ORV_ACTION_MODIFIER1, ORV_LINK_WORD(30, 0, 0, 0), kA, kB);
     },
     {{ORV_CHECK_MODIFIER, L"main", 0}}},
    {"kind 77", [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(1), 77, 0, kA); },
     {{ORV_CHECK_KIND_NO_OUTPUT, L"main", 0}}},
    {"an empty key set as the only step", [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(1), kKeys, 0, 0); },
     {{ORV_CHECK_EMPTY_STEP, L"main", 0}}},
    {"an empty mouse block",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(1), kMouse, 0, ORV_MOUSE_CONFINE); },
     {{ORV_CHECK_EMPTY_STEP, L"main", 0}}},
    {"a threshold whose parameter 2 is empty",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_SLIDER0, ORV_SUB_POSITIVE), kKeys | ORV_ACTION_THRESHOLD1, 0, kA);
     },
     {{ORV_CHECK_EMPTY_STEP, L"main", 0}}},
    {"a cycle whose second step is empty",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(1), kKeys | ORV_ACTION_CYCLE_STEP1, 0, kA); },
     {{ORV_CHECK_EMPTY_STEP, L"main", 0}}},
    {"parameter 2 without a condition",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(1), kKeys, 0, kA, kB); },
     {{ORV_CHECK_WRONG_PARAMETER, L"main", 0}}},
    {"condition 1's output in parameter 3",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_TRIGGER(ORV_CLASS_SLIDER0, ORV_SUB_POSITIVE), kKeys | ORV_ACTION_THRESHOLD1, 0, 0,
                    0, kB);
     },
     {{ORV_CHECK_EMPTY_STEP, L"main", 0}, {ORV_CHECK_WRONG_PARAMETER, L"main", 0}}},
    {"a special action with special step 0",
     [](Host& h) {
         MainAlt(h);
         h.Function(L"R", L"main", ORV_BUTTON(6), kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE), ORV_LINK_WORD(0, 0, 0, 1),
                    kA);
         h.Function(L"R", L"alt", ORV_BUTTON(6), 0, 0, 0);
     },
     {{ORV_CHECK_SPECIAL_NEVER, L"main", 0}}},
    {"a special action of a mouse function",
     [](Host& h) {
         MainAlt(h);
         h.Function(L"R", L"main", ORV_BUTTON(6),
                    kMouse | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) | ORV_ACTION_SPECIAL_STEP(1), ORV_LINK_WORD(0, 0, 0, 1),
                    ORV_MOUSE_LEFT);
         h.Function(L"R", L"alt", ORV_BUTTON(6), 0, 0, 0);
     },
     {{ORV_CHECK_SPECIAL_NEVER, L"main", 0}}},
    {"a press of the trigger's own button",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_BUTTON(3), kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_PRESS) | ORV_ACTION_SPECIAL_STEP(1),
                    ORV_LINK_WORD(0, 0, 3, 0), 0);
     },
     {{ORV_CHECK_SPECIAL_NEVER, L"main", 0}}},
    {"a launch code no binding has",
     [](Host& h) {
         Main(h);
         h.Function(L"R", L"main", ORV_BUTTON(3), kKeys | ORV_ACTION_SPECIAL(ORV_SPECIAL_LAUNCH) | ORV_ACTION_SPECIAL_STEP(1),
                    0, 0, 0, 0, 0x1234);
     },
     {{ORV_CHECK_SPECIAL_NEVER, L"main", 0}}},
    {"a page switch without a function on the target page",
     [](Host& h) {
         MainAlt(h);
         h.Function(L"R", L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0);
         h.Function(L"R", L"alt", ORV_BUTTON(1), kKeys, 0, kA);
     },
     {{ORV_CHECK_PAGE_SWITCH, L"main", 0}}},
    {"a page switch to a page index the profile lacks",
     [](Host& h) { Main(h); h.Function(L"R", L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 5), 0); },
     {{ORV_CHECK_PAGE_SWITCH, L"main", 0}}},
    {"a page switch to its own page",
     [](Host& h) {
         MainAlt(h);
         h.Function(L"R", L"alt", ORV_BUTTON(1), kKeys, 0, kA);
         h.Function(L"R", L"alt", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0);
     },
     {{ORV_CHECK_PAGE_SWITCH, L"alt", 1}}},
};

}  // namespace

TEST_F(CheckExports, EachRuleFindsExactlyItsFault) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        c.build(*host);
        EXPECT_EQ(Check(), c.expected);
        ASSERT_EQ(host->API_ClearAllData(), 1);
    }
}

TEST_F(CheckExports, FindingsComeInProfilePageFunctionOrder) {
    Host& h = *host;
    ASSERT_GE(h.Profile(L"R", L"nowhere"), 0);
    ASSERT_EQ(h.Page(L"R", L"a"), 0);
    ASSERT_EQ(h.Page(L"R", L"b"), 1);
    h.Function(L"R", L"a", ORV_BUTTON(1), kKeys, 0, kA);
    h.Function(L"R", L"a", ORV_BUTTON(30), kKeys, 0, kA);
    h.Function(L"R", L"b", ORV_BUTTON(2), 77, 0, kA);
    h.Function(L"R", L"b", ORV_BUTTON(3), kKeys, 0, 0);
    const std::vector<Finding> expected = {{ORV_CHECK_START_PAGE, L"", -1},
                                           {ORV_CHECK_TRIGGER_NO_ELEMENT, L"a", 1},
                                           {ORV_CHECK_KIND_NO_OUTPUT, L"b", 0},
                                           {ORV_CHECK_EMPTY_STEP, L"b", 1}};
    EXPECT_EQ(Check(), expected);
    // The text names what it found.
    ASSERT_EQ(g_texts.size(), 4u);
    EXPECT_NE(g_texts[0].find(L"nowhere"), std::wstring::npos) << testing::PrintToString(g_texts[0]);
    EXPECT_NE(g_texts[1].find(L"0x001E0000"), std::wstring::npos) << testing::PrintToString(g_texts[1]);
    EXPECT_NE(g_texts[2].find(L"77"), std::wstring::npos) << testing::PrintToString(g_texts[2]);
}

TEST_F(CheckExports, ACheckFollowsTheEditsAndChangesNothing) {
    Host& h = *host;
    MainAlt(h);
    ASSERT_TRUE(h.API_SetProfile(L"R"));
    h.Function(L"R", L"main", ORV_BUTTON(6), kPageSwitch, ORV_LINK_WORD(0, 0, 0, 1), 0);
    EXPECT_EQ(Check(), (std::vector<Finding>{{ORV_CHECK_PAGE_SWITCH, L"main", 0}}));
    // The fix the finding names: an inert function on the target page.
    ASSERT_EQ(h.Function(L"R", L"alt", ORV_BUTTON(6), 0, 0, 0), 0);
    EXPECT_EQ(Check(), std::vector<Finding>{});
    // Renamed pages are reported by their new names.
    ASSERT_EQ(h.API_UpdatePage(L"R", L"alt", L"other", -1, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(h.API_AddFunction(L"R", L"other", W(ORV_BUTTON(25)), W(kKeys), 0, W(kA), 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(Check(), (std::vector<Finding>{{ORV_CHECK_TRIGGER_NO_ELEMENT, L"other", 1}}));
    // The check switched nothing: R is still current, on its start page.
    wchar_t name[32];
    ASSERT_EQ(h.API_GetCurrentProfile(name, 32), 1);
    EXPECT_STREQ(name, L"R");
    ASSERT_EQ(h.API_GetCurrentPage(-1, name, 32), 1);
    EXPECT_STREQ(name, L"main");
}

TEST_F(CheckExports, UnknownProfilesAndNullNamesGiveMinusOneWithoutACall) {
    Host& h = *host;
    Main(h);
    g_found.clear();
    EXPECT_EQ(h.API_CheckProfile(L"r", &Record), -1);  // names are case-sensitive
    EXPECT_EQ(h.API_CheckProfile(L"", &Record), -1);
    EXPECT_EQ(h.API_CheckProfile(nullptr, &Record), -1);
    EXPECT_TRUE(g_found.empty());
    ASSERT_EQ(h.API_EndOrv(), 1);
    EXPECT_EQ(h.API_CheckProfile(L"R", &Record), -1);  // gate closed
    EXPECT_TRUE(g_found.empty());
}

TEST_F(CheckExports, StateQueriesNameTheCurrentProfileAndEachJoysticksPage) {
    Host& h = *host;
    wchar_t name[64];
    EXPECT_EQ(h.API_GetCurrentProfile(name, 64), 0);
    EXPECT_EQ(name[0], L'\0');
    EXPECT_EQ(h.API_GetCurrentPage(-1, name, 64), 0);
    // Pad 1 has a page of its own; the others share the start page "main".
    ASSERT_GE(h.Profile(L"Racing", L"main"), 0);
    ASSERT_EQ(h.Page(L"Racing", L"menu"), 0);
    ASSERT_EQ(h.Page(L"Racing", L"main"), 1);
    ASSERT_EQ(h.Page(L"Racing", L"pad one", 1), 2);
    EXPECT_EQ(h.API_GetCurrentProfile(name, 64), 0);  // added, not current
    ASSERT_EQ(h.API_SetProfile(L"Racing"), 1);
    struct Row {
        I joyId;
        const wchar_t* page;  // null: no answer
    } rows[] = {{-1, L"main"}, {0, L"main"}, {1, L"pad one"}, {2, L"main"}, {3, L"main"}, {4, nullptr}, {-2, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.joyId);
        name[0] = L'?';
        EXPECT_EQ(h.API_GetCurrentPage(r.joyId, name, 64), r.page ? 1 : 0);
        EXPECT_STREQ(name, r.page ? r.page : L"");
    }
    ASSERT_EQ(h.API_GetCurrentProfile(name, 64), 1);
    EXPECT_STREQ(name, L"Racing");
    // Renames are seen at once.
    ASSERT_EQ(h.API_UpdateProfile(L"Racing", L"Rally", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 1);
    ASSERT_EQ(h.API_UpdatePage(L"Rally", L"pad one", L"pad 1", 1, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(h.API_GetCurrentProfile(name, 64), 1);
    EXPECT_STREQ(name, L"Rally");
    ASSERT_EQ(h.API_GetCurrentPage(1, name, 64), 1);
    EXPECT_STREQ(name, L"pad 1");
    // Paused, the joysticks keep their pages; the profile stays current.
    ASSERT_EQ(h.API_PauseOrv(), 1);
    ASSERT_EQ(h.API_GetCurrentPage(0, name, 64), 1);
    EXPECT_STREQ(name, L"main");
    ASSERT_EQ(h.API_ResumeOrv(), 1);
    // Removed: nothing is current any more.
    ASSERT_EQ(h.API_RemoveProfile(L"Rally"), 1);
    EXPECT_EQ(h.API_GetCurrentProfile(name, 64), 0);
    EXPECT_EQ(h.API_GetCurrentPage(1, name, 64), 0);
}

TEST_F(CheckExports, NameBuffersAreCutAndTerminated) {
    Host& h = *host;
    ASSERT_GE(h.Profile(L"Profile", L"Page"), 0);
    ASSERT_EQ(h.Page(L"Profile", L"Page"), 0);
    ASSERT_EQ(h.API_SetProfile(L"Profile"), 1);
    wchar_t name[8];
    struct Row {
        I chars;
        ORV_BOOL result;
        const wchar_t* written;  // null: the buffer stays as it was
    } rows[] = {{8, 1, L"Profile"}, {7, 1, L"Profil"}, {2, 1, L"P"}, {1, 1, L""}, {0, 0, nullptr}, {-1, 0, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chars);
        wmemset(name, L'#', 8);
        EXPECT_EQ(h.API_GetCurrentProfile(name, r.chars), r.result);
        if (r.written) EXPECT_STREQ(name, r.written);
        else EXPECT_EQ(name[0], L'#');
    }
    EXPECT_EQ(h.API_GetCurrentProfile(nullptr, 8), 0);
    EXPECT_EQ(h.API_GetCurrentPage(-1, nullptr, 8), 0);
    wmemset(name, L'#', 8);
    EXPECT_EQ(h.API_GetCurrentPage(-1, name, 3), 1);
    EXPECT_STREQ(name, L"Pa");
}

TEST_F(CheckExports, GatesClosedAfterEnd) {
    Host& h = *host;
    ASSERT_GE(h.Profile(L"P"), 0);
    ASSERT_EQ(h.Page(L"P", L"main"), 0);
    ASSERT_EQ(h.API_SetProfile(L"P"), 1);
    ASSERT_EQ(h.API_EndOrv(), 1);
    wchar_t name[16] = L"untouched";
    EXPECT_EQ(h.API_GetCurrentProfile(name, 16), 0);
    EXPECT_STREQ(name, L"");
    EXPECT_EQ(h.API_GetCurrentPage(-1, name, 16), 0);
    EXPECT_EQ(h.API_IsPreview(), 0);
}
