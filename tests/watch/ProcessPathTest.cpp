// Path helpers: drive-letter paths into device form, file stems, the host path.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "watch/ProcessPath.h"

namespace {
std::wstring DeviceOf(const wchar_t* drive) {
    wchar_t device[MAX_PATH] = {};
    return QueryDosDeviceW(drive, device, MAX_PATH) ? std::wstring(device) : std::wstring();
}

TEST(ToDevicePath, DriveLetterPathsTakeTheDrivesDeviceName) {
    const std::wstring c = DeviceOf(L"C:");
    ASSERT_EQ(c.rfind(L"\\Device\\", 0), 0u) << "drive C: has no device name here";
    struct Row {
        const wchar_t* path;
        std::wstring expected;
    } rows[] = {
        {L"C:\\Games\\game.exe", c + L"\\Games\\game.exe"},
        {L"C:\\", c + L"\\"},
        {L"C:\\a b\\..\\x.exe", c + L"\\a b\\..\\x.exe"},  // the rest is kept as written
        {L"C:", L""},                                    // a bare drive
        {L"C:game.exe", L""},                            // drive-relative
        {L"\\\\server\\share\\a.exe", L""},              // UNC
        {L"\\Device\\HarddiskVolume1\\a.exe", L""},      // already device form
        {L"game.exe", L""},
        {L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "path '" << std::string(row.path, row.path + wcslen(row.path)) << "'");
        EXPECT_EQ(ToDevicePath(row.path), row.expected);
    }
}

TEST(ToDevicePath, ADriveWithoutDeviceGivesEmpty) {
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        const wchar_t drive[3] = {letter, L':', 0};
        if (!DeviceOf(drive).empty()) continue;
        EXPECT_EQ(ToDevicePath(std::wstring(drive) + L"\\x.exe"), L"");
        return;
    }
    GTEST_SKIP() << "every drive letter Q: to Y: is mapped";
}

TEST(FileStem, NameWithoutFolderAndExtension) {
    struct Row {
        const wchar_t* path;
        const wchar_t* stem;
    } rows[] = {
        {L"\\Device\\HarddiskVolume1\\Games\\game.exe", L"game"},
        {L"C:\\a\\archive.tar.gz", L"archive.tar"},
        {L"game.exe", L"game"},
        {L"C:\\Games\\noext", L"noext"},
        {L"C:\\my.games\\noext", L"noext"},  // a dot in a folder does not cut the name
        {L"C:\\Games\\", L""},
        {L".hidden", L""},
        {L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(FileStem(row.path), row.stem);
    }
}

TEST(GetHostPath, ThisProgramsExecutable) {
    const std::wstring path = GetHostPath();
    ASSERT_GT(path.size(), 2u);
    EXPECT_EQ(path[1], L':');
    EXPECT_EQ(FileStem(path), L"test_watch");
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}
}  // namespace
