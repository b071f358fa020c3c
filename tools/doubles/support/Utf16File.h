#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Whole file as bytes, read while its writer may still have it open.
inline std::vector<unsigned char> ReadFileBytes(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    unsigned char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(f);
    return bytes;
}

// UTF-16LE text after the byte-order mark; `bom` tells whether it was there.
inline std::wstring ReadUtf16File(const std::wstring& path, bool* bom = nullptr) {
    std::vector<unsigned char> b = ReadFileBytes(path);
    bool hasBom = b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    if (bom) *bom = hasBom;
    std::wstring text;
    for (size_t i = hasBom ? 2 : 0; i + 1 < b.size(); i += 2) text += static_cast<wchar_t>(b[i] | (b[i + 1] << 8));
    return text;
}
