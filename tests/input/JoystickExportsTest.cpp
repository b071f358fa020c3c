// The joystick exports of the shipped OrvaneRun.dll, as a host calls them,
// on a machine with no game controller.
#include <windows.h>

#include <gtest/gtest.h>

#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

using CountFn = int32_t (*)();
using InfFn = ORV_BOOL (*)(int32_t, ORV_BOOL*, ORV_BOOL*, wchar_t*, wchar_t*);
using BoolFn = ORV_BOOL (*)();
using LimitFn = ORV_BOOL (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using FuncFn = ORV_BOOL (*)(int32_t, int32_t, int32_t);
using IndexFn = ORV_BOOL (*)(int32_t);
using PairFn = ORV_BOOL (*)(int32_t, int32_t, int32_t, int32_t);

// The five assignment exports on joystick 0: 1 for each that did its work.
int AssignmentsDone(HMODULE dll) {
    return Proc<LimitFn>(dll, "API_SetAssignJoyLimit")(0, 0, 1, 99, 100, 0, 0) +
           Proc<FuncFn>(dll, "API_UpdateAssignJoyFunc")(0, 0xc011, 0xc041) +
           Proc<IndexFn>(dll, "API_ClearAssignJoyFunc")(0) +
           Proc<PairFn>(dll, "API_UpdateAssignJoyPair")(0, 0xd220, 0xc011, 0xc021) +
           Proc<IndexFn>(dll, "API_ClearAssignJoyPair")(0);
}
}  // namespace

TEST(JoystickExports, CountInfoAndRestartWithoutControllers) {
    HMODULE dll = LoadLibraryW(L"OrvaneRun.dll");
    ASSERT_TRUE(dll) << GetLastError();
    auto count = Proc<CountFn>(dll, "API_GetJoystickCount");
    auto inf = Proc<InfFn>(dll, "API_GetJoystickInf");
    auto update = Proc<BoolFn>(dll, "API_UpdateJoystick");
    auto begin = Proc<BoolFn>(dll, "API_BeginOrv");
    auto end = Proc<BoolFn>(dll, "API_EndOrv");
    ASSERT_TRUE(count && inf && update && begin && end);

    ORV_BOOL attached = 7, isXInput = 7;
    wchar_t name[260] = L"untouched", guid[40] = L"untouched";
    EXPECT_EQ(count(), -1);
    EXPECT_EQ(inf(0, &attached, &isXInput, name, guid), 0);
    EXPECT_EQ(attached, 7);  // a closed gate changes nothing
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(AssignmentsDone(dll), 0);

    ASSERT_EQ(begin(), 1);
    // No controller, so no assignment record to address.
    EXPECT_EQ(AssignmentsDone(dll), 0);
    EXPECT_EQ(count(), 0);
    // Index equal to the count: rejected, both flags cleared.
    EXPECT_EQ(inf(0, &attached, &isXInput, name, guid), 0);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(isXInput, 0);
    EXPECT_STREQ(name, L"untouched");
    EXPECT_EQ(inf(-1, nullptr, nullptr, nullptr, nullptr), 0);
    // The restart succeeds; with no active profile the re-arming answers 0.
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(count(), -1);
    FreeLibrary(dll);
}
