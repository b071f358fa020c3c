#include "watch/ProcessPath.h"

#include <windows.h>
#include <psapi.h>

#include "frame/UniqueHandle.h"

std::wstring GetHostPath() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    return std::wstring(buffer, n);
}

std::wstring ToDevicePath(const std::wstring& path) {
    if (path.size() <= 2 || path[1] != L':' || path[2] != L'\\') return std::wstring();
    wchar_t device[MAX_PATH] = {};
    std::wstring drive = path.substr(0, 2);
    if (!QueryDosDeviceW(drive.c_str(), device, MAX_PATH)) return std::wstring();
    return std::wstring(device) + path.substr(2);
}

std::wstring FileStem(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    size_t s = slash == std::wstring::npos ? 0 : slash + 1;
    size_t dot = path.rfind(L'.');
    size_t e = (dot == std::wstring::npos || dot < s) ? path.size() : dot;
    return path.substr(s, e - s);
}

std::wstring GetProcessPath(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == 0) return std::wstring();
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) return std::wstring();
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetProcessImageFileNameW(process.Get(), buffer, MAX_PATH);
    if (n == 0) return std::wstring();
    return std::wstring(buffer, n);
}
