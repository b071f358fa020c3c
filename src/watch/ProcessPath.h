#pragma once
#include <windows.h>

#include <string>

// Program paths are compared in device form (\Device\HarddiskVolume1\...),
// the form the process query returns.
std::wstring GetHostPath();                        // this process's executable, or empty
std::wstring ToDevicePath(const std::wstring& path);  // drive-letter path in device form, or empty
std::wstring FileStem(const std::wstring& path);   // file name without folder and extension
// Image path of the process that owns the window, in device form, or empty.
std::wstring GetProcessPath(HWND window);
