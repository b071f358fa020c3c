#include "log/Folders.h"

#include <windows.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <direct.h>

namespace {
const wchar_t kFallback[] = L".\\";

std::wstring ShellFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, TRUE)) return FolderUnder(nullptr);
    return FolderUnder(buffer);
}
}  // namespace

std::wstring FolderUnder(const wchar_t* base) {
    if (!base) return kFallback;
    std::wstring folder = std::wstring(base) + L"\\Orvane";
    struct _stat info;
    if (_wstat(folder.c_str(), &info) == 0) return folder;
    if (_wmkdir(folder.c_str()) == 0) return folder;
    return kFallback;
}

std::wstring GetUserFolder() { return ShellFolder(CSIDL_LOCAL_APPDATA); }
std::wstring GetDataFolder() { return ShellFolder(CSIDL_COMMON_APPDATA); }
std::wstring GetLogPath() { return GetUserFolder() + L"\\Orvane.log"; }
std::wstring GetSettingsPath() { return GetUserFolder() + L"\\Orvane.ini"; }
