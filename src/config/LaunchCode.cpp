#include "config/LaunchCode.h"

namespace {
constexpr uint32_t kOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kPrime = 0x01000193u;
}  // namespace

uint32_t LaunchCode(const std::wstring& text) {
    uint32_t hash = kOffsetBasis;
    for (wchar_t c : text) {
        uint16_t unit = static_cast<uint16_t>(c);
        hash = (hash * kPrime) ^ static_cast<uint8_t>(unit & 0xFF);
        hash = (hash * kPrime) ^ static_cast<uint8_t>(unit >> 8);
    }
    return hash;
}
