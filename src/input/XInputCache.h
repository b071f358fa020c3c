#pragma once
#include <windows.h>

#include <string>

// The per-product XInput answer kept in the settings file, section
// "XInput": one key per product GUID, value "1" (an XInput pad) or "0".
// Entries are only ever added.

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case: the key, and the
// GUID text the device queries return.
std::wstring GuidText(const GUID& guid);

// -1 when the key is absent; otherwise the stored integer.
int ReadXInputFlag(const std::wstring& settingsPath, const std::wstring& key);
void WriteXInputFlag(const std::wstring& settingsPath, const std::wstring& key, bool isXInput);
