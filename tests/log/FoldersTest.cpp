#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "log/Folders.h"

namespace {
bool IsFolder(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
std::wstring TempBase() {
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    std::wstring base = std::wstring(buffer) + L"orvane_folders_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(base.c_str(), nullptr);
    return base;
}
}  // namespace

TEST(Folders, ShellFailureFallsBackToCurrentDirectory) {
    EXPECT_EQ(FolderUnder(nullptr), L".\\");
}

TEST(Folders, CreatesOneLevelAndReturnsIt) {
    std::wstring base = TempBase();
    std::wstring expected = base + L"\\Orvane";
    RemoveDirectoryW(expected.c_str());
    EXPECT_EQ(FolderUnder(base.c_str()), expected);
    EXPECT_TRUE(IsFolder(expected));
    // Existing folder: same name, no error.
    EXPECT_EQ(FolderUnder(base.c_str()), expected);
    RemoveDirectoryW(expected.c_str());
    RemoveDirectoryW(base.c_str());
}

TEST(Folders, UncreatableFolderFallsBackAndFileNamesAreAppended) {
    // Two missing levels: only one is ever created, so this fails.
    EXPECT_EQ(FolderUnder(L"C:\\orvane-no-such-parent\\deeper"), L".\\");
    EXPECT_FALSE(IsFolder(L"C:\\orvane-no-such-parent"));
}

TEST(Folders, UserAndDataFoldersExistAndNameTheFiles) {
    std::wstring user = GetUserFolder();
    std::wstring data = GetDataFolder();
    ASSERT_GT(user.size(), 7u);
    EXPECT_EQ(user.substr(user.size() - 7), L"\\Orvane");
    EXPECT_EQ(data.substr(data.size() - 7), L"\\Orvane");
    EXPECT_NE(user, data);
    EXPECT_TRUE(IsFolder(user));
    EXPECT_TRUE(IsFolder(data));
    EXPECT_EQ(GetLogPath(), user + L"\\Orvane.log");
    EXPECT_EQ(GetSettingsPath(), user + L"\\Orvane.ini");
}
