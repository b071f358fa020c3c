#pragma once
#include <string>

// Answers from the file's headers whether it is an x86 or x64 Windows image.
// False for anything else, and for a file that cannot be opened or mapped.
// Reads nothing outside the mapped file.
bool JudgeX64Exe(const std::wstring& path, bool* isX64);
