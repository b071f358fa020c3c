#pragma once
#include <windows.h>

// The one door to the shell's program start, so tests can see what was
// launched. The defaults are the real PathFileExistsW and ShellExecuteW.
struct ShellApi {
    BOOL(WINAPI* pathFileExists)(LPCWSTR path);
    HINSTANCE(WINAPI* shellExecute)(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                    LPCWSTR directory, INT show);
};

ShellApi& Shell();
