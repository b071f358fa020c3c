// The profile, page and function exports of the shipped OrvaneRun.dll, as a
// host calls them. Counts are read back through the indices the "Add"
// operations return.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

using Str = const wchar_t*;
using I = int32_t;

struct Host {
    explicit Host(HMODULE d) : dll(d) {
        begin = Proc<ORV_BOOL (*)()>(dll, "API_BeginOrv");
        end = Proc<ORV_BOOL (*)()>(dll, "API_EndOrv");
        initialProfile = Proc<ORV_BOOL (*)(Str)>(dll, "API_InitialProfile");
        setProfile = Proc<ORV_BOOL (*)(Str)>(dll, "API_SetProfile");
        clearProfile = Proc<ORV_BOOL (*)()>(dll, "API_ClearProfile");
        removeProfile = Proc<ORV_BOOL (*)(Str)>(dll, "API_RemoveProfile");
        addProfile = Proc<I (*)(Str, Str, I, I, I, I, I, I, I, Str, Str, Str, Str)>(dll, "API_AddProfile");
        updateProfile =
            Proc<ORV_BOOL (*)(Str, Str, Str, I, I, I, I, I, I, I, Str, Str, Str, Str)>(dll, "API_UpdateProfile");
        clearPage = Proc<ORV_BOOL (*)(Str)>(dll, "API_ClearPage");
        removePage = Proc<ORV_BOOL (*)(Str, Str)>(dll, "API_RemovePage");
        addPage = Proc<I (*)(Str, Str, I, I, I, I, I, I, I)>(dll, "API_AddPage");
        updatePage = Proc<ORV_BOOL (*)(Str, Str, Str, I, I, I, I, I, I, I)>(dll, "API_UpdatePage");
        clearFunction = Proc<ORV_BOOL (*)(Str, Str)>(dll, "API_ClearFunction");
        removeFunction = Proc<ORV_BOOL (*)(Str, Str, I, I)>(dll, "API_RemoveFunction");
        addFunction = Proc<I (*)(Str, Str, I, I, I, I, I, I, I, I, I)>(dll, "API_AddFunction");
        updateFunction = Proc<ORV_BOOL (*)(Str, Str, I, I, I, I, I, I, I, I, I, I)>(dll, "API_UpdateFunction");
        resume = Proc<ORV_BOOL (*)()>(dll, "API_ResumeOrv");
        pause = Proc<ORV_BOOL (*)()>(dll, "API_PauseOrv");
        clearAll = Proc<ORV_BOOL (*)()>(dll, "API_ClearAllData");
    }
    I AddProfile(Str name, Str start = L"main") {
        return addProfile(name, start, 1, 2, 3, 4, 5, 6, 7, L"", L"", L"", L"");
    }
    I AddPage(Str profile, Str page) { return addPage(profile, page, -1, 0, 0, 0, 0, 0, 0); }
    I AddKeys(Str profile, Str page, I code) {
        return addFunction(profile, page, code, ORV_ACTION_KIND(ORV_KIND_KEYS), 0, 0x41, 0, 0, 0, 0, 0);
    }
    // The number of profiles: the index the next new one gets, then removed.
    I ProfileCount() {
        const I n = AddProfile(L"\x01probe");
        removeProfile(L"\x01probe");
        return n;
    }
    I PageCount(Str profile) {
        const I n = AddPage(profile, L"\x01probe");
        if (n >= 0) removePage(profile, L"\x01probe");
        return n;
    }
    I FunctionCount(Str profile, Str page) {
        const I n = AddKeys(profile, page, 0x1F0000);
        if (n >= 0) removeFunction(profile, page, 0x1F0000, 0);
        return n;
    }

    HMODULE dll;
    ORV_BOOL (*begin)();
    ORV_BOOL (*end)();
    ORV_BOOL (*initialProfile)(Str);
    ORV_BOOL (*setProfile)(Str);
    ORV_BOOL (*clearProfile)();
    ORV_BOOL (*removeProfile)(Str);
    I (*addProfile)(Str, Str, I, I, I, I, I, I, I, Str, Str, Str, Str);
    ORV_BOOL (*updateProfile)(Str, Str, Str, I, I, I, I, I, I, I, Str, Str, Str, Str);
    ORV_BOOL (*clearPage)(Str);
    ORV_BOOL (*removePage)(Str, Str);
    I (*addPage)(Str, Str, I, I, I, I, I, I, I);
    ORV_BOOL (*updatePage)(Str, Str, Str, I, I, I, I, I, I, I);
    ORV_BOOL (*clearFunction)(Str, Str);
    ORV_BOOL (*removeFunction)(Str, Str, I, I);
    I (*addFunction)(Str, Str, I, I, I, I, I, I, I, I, I);
    ORV_BOOL (*updateFunction)(Str, Str, I, I, I, I, I, I, I, I, I, I);
    ORV_BOOL (*resume)();
    ORV_BOOL (*pause)();
    ORV_BOOL (*clearAll)();
};

class ConfigExports : public testing::Test {
protected:
    void SetUp() override {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_TRUE(dll) << GetLastError();
        host = std::make_unique<Host>(dll);
        ASSERT_EQ(host->begin(), 1);
    }
    void TearDown() override {
        if (host) host->end();
        host.reset();
        if (dll) FreeLibrary(dll);
    }
    HMODULE dll = nullptr;
    std::unique_ptr<Host> host;
};

const int32_t kExtremes[] = {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, 2, 3, 4, 255, 256, 65535, INT32_MAX};
}  // namespace

TEST_F(ConfigExports, ProfileResults) {
    Host& h = *host;
    EXPECT_EQ(h.AddProfile(L"A"), 0);
    EXPECT_EQ(h.AddProfile(L"B"), 1);
    EXPECT_EQ(h.AddProfile(L"A"), 0);  // duplicate: 0 although 0 is also A's index
    EXPECT_EQ(h.AddProfile(L"a"), 2);  // names are case-sensitive
    EXPECT_EQ(h.ProfileCount(), 3);
    EXPECT_EQ(h.setProfile(L"B"), 0);  // a profile without pages cannot be loaded
    ASSERT_EQ(h.AddPage(L"B", L"main"), 0);
    EXPECT_EQ(h.setProfile(L"B"), 1);
    EXPECT_EQ(h.setProfile(L"B"), 1);  // already current
    EXPECT_EQ(h.setProfile(L"C"), 0);
    EXPECT_EQ(h.initialProfile(L"nobody"), 1);
    EXPECT_EQ(h.updateProfile(L"B", L"B2", L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""), 1);
    EXPECT_EQ(h.updateProfile(L"B", L"B3", L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""), 0);
    EXPECT_EQ(h.setProfile(L"B2"), 1);
    EXPECT_EQ(h.removeProfile(L"A"), 1);
    EXPECT_EQ(h.removeProfile(L"A"), 0);
    EXPECT_EQ(h.ProfileCount(), 2);
    EXPECT_EQ(h.clearProfile(), 1);
    EXPECT_EQ(h.ProfileCount(), 0);
    EXPECT_EQ(h.setProfile(L"B2"), 0);
}

TEST_F(ConfigExports, RemovingTheCurrentProfileLeavesNoneCurrent) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"A"), 0);
    ASSERT_EQ(h.AddProfile(L"B"), 1);
    ASSERT_EQ(h.AddProfile(L"C"), 2);
    for (const wchar_t* name : {L"A", L"B", L"C"}) ASSERT_EQ(h.AddPage(name, L"main"), 0);
    ASSERT_EQ(h.setProfile(L"A"), 1);
    EXPECT_EQ(h.resume(), 1);  // a current profile activates
    EXPECT_EQ(h.removeProfile(L"B"), 1);
    EXPECT_EQ(h.resume(), 1);  // removing another one keeps it
    EXPECT_EQ(h.removeProfile(L"A"), 1);
    EXPECT_EQ(h.resume(), 0);  // none current now, although C is left
    EXPECT_EQ(h.removeProfile(L"A"), 0);
    ASSERT_EQ(h.AddProfile(L"A"), 1);
    ASSERT_EQ(h.AddPage(L"A", L"main"), 0);
    EXPECT_EQ(h.resume(), 0);  // adding does not make it current
    EXPECT_EQ(h.setProfile(L"A"), 1);
    EXPECT_EQ(h.resume(), 1);
}

TEST_F(ConfigExports, PageResults) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"P"), 0);
    EXPECT_EQ(h.AddPage(L"P", L"main"), 0);
    EXPECT_EQ(h.AddPage(L"P", L"main"), 1);  // page names need not be unique
    EXPECT_EQ(h.AddPage(L"P", L"other"), 2);
    EXPECT_EQ(h.AddPage(L"Q", L"main"), -1);
    EXPECT_EQ(h.updatePage(L"P", L"other", L"third", 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(h.updatePage(L"P", L"other", L"x", 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.updatePage(L"Q", L"main", L"x", 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.removePage(L"P", L"main"), 1);
    EXPECT_EQ(h.PageCount(L"P"), 2);
    EXPECT_EQ(h.removePage(L"P", L"absent"), 0);
    EXPECT_EQ(h.removePage(L"Q", L"main"), 0);
    EXPECT_EQ(h.clearPage(L"Q"), 0);
    EXPECT_EQ(h.clearPage(L"P"), 1);
    EXPECT_EQ(h.PageCount(L"P"), 0);
}

TEST_F(ConfigExports, FunctionResults) {
    Host& h = *host;
    const I button3 = static_cast<I>(ORV_BUTTON(3));
    ASSERT_EQ(h.AddProfile(L"P"), 0);
    ASSERT_EQ(h.AddPage(L"P", L"main"), 0);
    EXPECT_EQ(h.AddKeys(L"P", L"main", button3), 0);
    EXPECT_EQ(h.AddKeys(L"P", L"main", static_cast<I>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE))), 1);
    EXPECT_EQ(h.AddKeys(L"P", L"absent", button3), -1);
    EXPECT_EQ(h.AddKeys(L"Q", L"main", button3), -1);
    EXPECT_EQ(h.addFunction(L"P", L"main", button3, 0, 0, 0, 0, 0, 0, 0, 0), 2);  // kind 0: stored, inert

    // Occurrence = number of matching functions (2) adds one; -1 adds nothing.
    EXPECT_EQ(h.updateFunction(L"P", L"main", button3, 2, 1, 0, 0x42, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 4);
    EXPECT_EQ(h.updateFunction(L"P", L"main", button3, -1, 1, 0, 0x42, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.updateFunction(L"P", L"absent", button3, 0, 1, 0, 0x42, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 4);
    EXPECT_EQ(h.updateFunction(L"P", L"main", button3, 0, 8, 0, 0x3F, 0, 0, 0, 0, 0), 1);  // in place
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 4);

    EXPECT_EQ(h.removeFunction(L"P", L"main", button3, 3), 0);
    EXPECT_EQ(h.removeFunction(L"P", L"main", button3, 2), 1);
    EXPECT_EQ(h.removeFunction(L"P", L"main", button3, 2), 0);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 3);
    EXPECT_EQ(h.clearFunction(L"P", L"absent"), 0);
    EXPECT_EQ(h.clearFunction(L"P", L"main"), 1);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 0);
}

TEST_F(ConfigExports, UnknownNamesChangeNothing) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"P"), 0);
    ASSERT_EQ(h.AddPage(L"P", L"main"), 0);
    ASSERT_EQ(h.AddKeys(L"P", L"main", 0x30000), 0);
    const std::wstring longText(10000, L'p');
    const wchar_t* names[] = {L"", L"p", L"P ", L" P", L"PP", longText.c_str()};
    for (Str n : names) {
        SCOPED_TRACE(testing::Message() << "name of length " << wcslen(n));
        EXPECT_EQ(h.setProfile(n), 0);
        EXPECT_EQ(h.removeProfile(n), 0);
        EXPECT_EQ(h.updateProfile(n, L"X", L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""), 0);
        EXPECT_EQ(h.clearPage(n), 0);
        EXPECT_EQ(h.removePage(n, L"main"), 0);
        EXPECT_EQ(h.removePage(L"P", n), 0);
        EXPECT_EQ(h.addPage(n, L"main", 0, 0, 0, 0, 0, 0, 0), -1);
        EXPECT_EQ(h.updatePage(n, L"main", L"x", 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(h.updatePage(L"P", n, L"x", 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(h.clearFunction(n, L"main"), 0);
        EXPECT_EQ(h.clearFunction(L"P", n), 0);
        EXPECT_EQ(h.removeFunction(L"P", n, 0x30000, 0), 0);
        EXPECT_EQ(h.AddKeys(n, L"main", 0x30000), -1);
        EXPECT_EQ(h.AddKeys(L"P", n, 0x30000), -1);
        EXPECT_EQ(h.updateFunction(n, L"main", 0x30000, 0, 1, 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(h.updateFunction(L"P", n, 0x30000, 0, 1, 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(h.initialProfile(n), 1);
        EXPECT_EQ(h.AddProfile(L"P"), 0);  // still there, still a duplicate
    }
    EXPECT_EQ(h.ProfileCount(), 1);
    EXPECT_EQ(h.PageCount(L"P"), 1);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 1);
    // The 10,000-character names work as names.
    EXPECT_EQ(h.AddProfile(longText.c_str(), longText.c_str()), 1);
    EXPECT_EQ(h.AddPage(longText.c_str(), longText.c_str()), 0);
    EXPECT_EQ(h.AddKeys(longText.c_str(), longText.c_str(), 0x30000), 0);
    EXPECT_EQ(h.setProfile(longText.c_str()), 1);
    EXPECT_EQ(h.AddProfile(L""), 2);  // the empty name is a name too
    EXPECT_EQ(h.AddProfile(L""), 0);
}

TEST_F(ConfigExports, NullTextsAreRefused) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"P"), 0);
    ASSERT_EQ(h.AddPage(L"P", L"main"), 0);
    EXPECT_EQ(h.setProfile(nullptr), 0);
    EXPECT_EQ(h.initialProfile(nullptr), 0);
    EXPECT_EQ(h.removeProfile(nullptr), 0);
    EXPECT_EQ(h.addProfile(nullptr, L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""), -1);
    EXPECT_EQ(h.addProfile(L"N", L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", nullptr, L""), -1);
    EXPECT_EQ(h.updateProfile(L"P", nullptr, L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""), 0);
    EXPECT_EQ(h.updateProfile(L"P", L"P", L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", nullptr), 0);
    EXPECT_EQ(h.clearPage(nullptr), 0);
    EXPECT_EQ(h.removePage(L"P", nullptr), 0);
    EXPECT_EQ(h.addPage(L"P", nullptr, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(h.updatePage(L"P", L"main", nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.clearFunction(L"P", nullptr), 0);
    EXPECT_EQ(h.removeFunction(nullptr, L"main", 0, 0), 0);
    EXPECT_EQ(h.addFunction(L"P", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(h.updateFunction(nullptr, L"main", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.ProfileCount(), 1);
    EXPECT_EQ(h.PageCount(L"P"), 1);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), 0);
}

TEST_F(ConfigExports, AnyIntegerInEveryPosition) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"P"), 0);
    ASSERT_EQ(h.AddPage(L"P", L"main"), 0);
    I pages = 1, functions = 0;
    for (I v : kExtremes) {
        SCOPED_TRACE(v);
        EXPECT_EQ(h.addProfile(L"P", L"", v, v, v, v, v, v, v, L"", L"", L"", L""), 0);
        EXPECT_EQ(h.updateProfile(L"P", L"P", L"", v, v, v, v, v, v, v, L"", L"", L"", L""), 1);
        EXPECT_EQ(h.addPage(L"P", L"w", v, v, v, v, v, v, v), pages++);
        EXPECT_EQ(h.updatePage(L"P", L"w", L"w", v, v, v, v, v, v, v), 1);
        // Any trigger code, known or not, and any words: stored.
        EXPECT_EQ(h.addFunction(L"P", L"main", v, v, v, v, v, v, v, v, v), functions++);
        EXPECT_EQ(h.updateFunction(L"P", L"main", v, 0, v, v, v, v, v, v, v, v), 1);
        if (v < 0) {
            EXPECT_EQ(h.updateFunction(L"P", L"main", 0x30000, v, 1, 0, 0, 0, 0, 0, 0, 0), 0);
            EXPECT_EQ(h.removeFunction(L"P", L"main", v, v), 0);
        } else if (v > 1000) {
            EXPECT_EQ(h.removeFunction(L"P", L"main", v, v), 0);  // beyond the occurrences
        }
    }
    EXPECT_EQ(h.ProfileCount(), 1);
    EXPECT_EQ(h.PageCount(L"P"), pages);
    EXPECT_EQ(h.FunctionCount(L"P", L"main"), functions);
    EXPECT_EQ(h.setProfile(L"P"), 1);
}

TEST_F(ConfigExports, ClearAllDataEmptiesTheConfiguration) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"A"), 0);
    ASSERT_EQ(h.AddPage(L"A", L"main"), 0);
    ASSERT_EQ(h.setProfile(L"A"), 1);
    EXPECT_EQ(h.clearAll(), 1);
    EXPECT_EQ(h.ProfileCount(), 0);
    EXPECT_EQ(h.resume(), 0);
    ASSERT_EQ(h.AddProfile(L"A"), 0);
    EXPECT_EQ(h.end(), 1);
    ASSERT_EQ(h.begin(), 1);
    EXPECT_EQ(h.ProfileCount(), 0);  // End cleared it
}

TEST_F(ConfigExports, GatesClosedAfterEnd) {
    Host& h = *host;
    ASSERT_EQ(h.AddProfile(L"A"), 0);
    ASSERT_EQ(h.AddPage(L"A", L"main"), 0);
    ASSERT_EQ(h.end(), 1);
    EXPECT_EQ(h.AddProfile(L"B"), -1);
    EXPECT_EQ(h.AddPage(L"A", L"x"), -1);
    EXPECT_EQ(h.AddKeys(L"A", L"main", 0x30000), -1);
    EXPECT_EQ(h.initialProfile(L"A"), 0);
    EXPECT_EQ(h.clearProfile(), 0);
    EXPECT_EQ(h.updateProfile(L"A", L"A", L"", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""), 0);
    EXPECT_EQ(h.updatePage(L"A", L"main", L"m", 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.updateFunction(L"A", L"main", 0x30000, 0, 1, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(h.removeFunction(L"A", L"main", 0x30000, 0), 0);
    EXPECT_EQ(h.clearFunction(L"A", L"main"), 0);
}
