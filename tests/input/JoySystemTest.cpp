// The joystick input's own contact with the real system under Wine: the
// XInput library, WMI, the settings file and a start with no controller.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "input/BaseJoyInput.h"
#include "input/XInputCache.h"
#include "input/XInputDetect.h"
#include "input/XInputTable.h"

namespace {
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}
}  // namespace

TEST(JoySystem, XInputComesFromTheSystemDirectory) {
    XInputLibrary library;
    ASSERT_TRUE(LoadNewestXInput(library));
    ASSERT_TRUE(library.Module());
    wchar_t path[MAX_PATH], dir[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(library.Module(), path, MAX_PATH), 0u);
    ASSERT_GT(GetSystemDirectoryW(dir, MAX_PATH), 0u);
    const std::wstring file = Lower(path);
    EXPECT_EQ(file.rfind(Lower(dir) + L"\\xinput", 0), 0u) << file;
    EXPECT_TRUE(library.Table().getState);
    EXPECT_TRUE(library.Table().getCapabilities);
    // The table points into that module.
    HMODULE owner = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(library.Table().getState), &owner);
    EXPECT_EQ(owner, library.Module());
    library.Free();
    EXPECT_FALSE(library.Module());
    EXPECT_FALSE(library.Table().getState);
}

TEST(JoySystem, NullModuleResolvesNothing) {
    XInputTable table;
    table.getState = reinterpret_cast<XInputTable::GetStateFn>(1);
    ResolveXInputTable(nullptr, table);
    EXPECT_FALSE(table.getState);
    EXPECT_FALSE(table.getStateEx);
    EXPECT_FALSE(table.ordinal108);
}

TEST(JoySystem, DeviceIdentifierMatching) {
    struct Row { const wchar_t* id; uint32_t data1; bool match; };
    const Row rows[] = {
        {L"HID\\VID_045E&PID_028E&IG_00\\7&1", 0x028E045E, true},
        {L"HID\\VID_045e&PID_028e&IG_00\\7&1", 0x028E045E, true},  // hex digits in either case
        {L"HID\\VID_045E&PID_028E\\7&1", 0x028E045E, false},        // not an XInput pad
        {L"HID\\VID_045E&PID_028E&ig_00", 0x028E045E, false},       // "IG_" is case-sensitive
        {L"HID\\VID_045E&PID_028F&IG_00", 0x028E045E, false},
        {L"USB\\IG_00&PID_1234", 0x12340000, true},                 // a missing VID reads 0
        {L"USB\\IG_00", 0, true},
        {L"", 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(DeviceIdMatches(r.id, r.data1), r.match);
    }
    EXPECT_FALSE(DeviceIdMatches(nullptr, 0));
}

TEST(JoySystem, WmiFindsNoXInputPadUnderWine) {
    GUID product;
    CoCreateGuid(&product);
    EXPECT_FALSE(IsXInputDevice(product));
}

TEST(JoySystem, GuidTextAndSettingsFlags) {
    const GUID g = {0x028E045E, 0x0000, 0xABCD, {0x00, 0x00, 0x50, 0x49, 0x44, 0x56, 0x49, 0xDF}};
    EXPECT_EQ(GuidText(g), L"{028E045E-0000-ABCD-0000-5049445649DF}");
}

TEST(JoySystem, SettingsFlagsReadBackAndStayPerKey) {
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"orv", 0, file);
    const std::wstring path = file;
    EXPECT_EQ(ReadXInputFlag(path, L"{A}"), -1);
    WriteXInputFlag(path, L"{A}", true);
    WriteXInputFlag(path, L"{B}", false);
    EXPECT_EQ(ReadXInputFlag(path, L"{A}"), 1);
    EXPECT_EQ(ReadXInputFlag(path, L"{B}"), 0);
    wchar_t text[64] = {};
    GetPrivateProfileStringW(L"XInput", L"{B}", L"", text, 64, path.c_str());
    EXPECT_STREQ(text, L"0");
    DeleteFileW(path.c_str());
}

TEST(JoySystem, StartsWithNoControllerAndStops) {
    BaseJoyInput input;
    ASSERT_TRUE(input.Start());
    EXPECT_TRUE(input.IsRunning());
    EXPECT_EQ(input.GetDeviceCount(), 0);
    input.Stop();
    EXPECT_FALSE(input.IsRunning());
    ASSERT_TRUE(input.Start());  // and again
    input.Stop();
}
