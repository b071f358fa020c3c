#include "input/XInputCache.h"

#include <cwchar>

namespace {
const wchar_t kSection[] = L"XInput";
}

std::wstring GuidText(const GUID& g) {
    wchar_t text[40];
    swprintf(text, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1),
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
             g.Data4[7]);
    return text;
}

int ReadXInputFlag(const std::wstring& settingsPath, const std::wstring& key) {
    return static_cast<int>(GetPrivateProfileIntW(kSection, key.c_str(), -1, settingsPath.c_str()));
}

void WriteXInputFlag(const std::wstring& settingsPath, const std::wstring& key, bool isXInput) {
    WritePrivateProfileStringW(kSection, key.c_str(), isXInput ? L"1" : L"0", settingsPath.c_str());
}
