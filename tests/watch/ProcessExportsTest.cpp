// The process-binding exports of the shipped OrvaneRun.dll, as a host calls
// them: indices, removal of the first of two, update falling back to add,
// the launch code, and the probe next to them.
#include <windows.h>

#include <gtest/gtest.h>

#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}
using Str = const wchar_t*;

class ProcessExports : public testing::Test {
protected:
    void SetUp() override {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_NE(dll, nullptr);
        ASSERT_EQ(Proc<ORV_BOOL (*)()>(dll, "API_BeginOrv")(), 1);
        auto addProfile = Proc<int32_t (*)(Str, Str, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                           Str, Str, Str, Str)>(dll, "API_AddProfile");
        ASSERT_EQ(addProfile(L"P", L"main", 1, 2, 3, 4, 5, 6, 7, L"", L"", L"", L""), 0);
        clear = Proc<ORV_BOOL (*)()>(dll, "API_ClearProcess");
        remove = Proc<ORV_BOOL (*)(Str)>(dll, "API_RemoveProcess");
        add = Proc<int32_t (*)(Str, Str, Str)>(dll, "API_AddProcess");
        update = Proc<ORV_BOOL (*)(Str, Str, Str)>(dll, "API_UpdateProcess");
        code = Proc<uint32_t (*)(Str)>(dll, "API_GetLaunchCode");
    }
    void TearDown() override {
        if (!dll) return;
        Proc<ORV_BOOL (*)()>(dll, "API_EndOrv")();
        FreeLibrary(dll);
    }
    HMODULE dll = nullptr;
    ORV_BOOL (*clear)() = nullptr;
    ORV_BOOL (*remove)(Str) = nullptr;
    int32_t (*add)(Str, Str, Str) = nullptr;
    ORV_BOOL (*update)(Str, Str, Str) = nullptr;
    uint32_t (*code)(Str) = nullptr;
};

TEST_F(ProcessExports, BindingsThroughTheLibrary) {
    EXPECT_EQ(code(L""), 0x811c9dc5u);
    EXPECT_EQ(code(L"a"), 0x70772d5au);
    EXPECT_EQ(add(L"C:\\g.exe", L"one", L"P"), 0);
    EXPECT_EQ(add(L"C:\\g.exe", L"two", L"P"), 1);  // the same path again is a second binding
    EXPECT_EQ(add(L"C:\\g.exe", L"x", L"nobody"), -1);
    EXPECT_EQ(add(L"\\\\server\\share\\g.exe", L"x", L"P"), -1);
    EXPECT_EQ(add(nullptr, L"x", L"P"), -1);
    EXPECT_EQ(remove(L"C:\\g.exe"), 1);
    EXPECT_EQ(remove(L"C:\\g.exe"), 1);
    EXPECT_EQ(remove(L"C:\\g.exe"), 0);
    EXPECT_EQ(update(L"C:\\h.exe", L"h", L"P"), 1);  // added
    EXPECT_EQ(update(L"C:\\h.exe", L"h", L"nobody"), 0);
    EXPECT_EQ(add(L"C:\\k.exe", L"k", L"P"), 1);     // after h
    EXPECT_EQ(clear(), 1);
    EXPECT_EQ(remove(L"C:\\h.exe"), 0);
    EXPECT_EQ(add(L"C:\\k.exe", L"k", L"P"), 0);
}
}  // namespace
