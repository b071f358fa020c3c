#pragma once
#include <cstdint>
#include <string>

// 32-bit FNV-1 over the text's UTF-16LE bytes: for each byte, multiply by
// the prime, then exclusive-or the byte.
uint32_t LaunchCode(const std::wstring& text);
