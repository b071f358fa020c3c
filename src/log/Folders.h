#pragma once
#include <string>

// The engine's folders: "<local application data>\Orvane" for its own files,
// "<common application data>\Orvane" reported to the host. Every failure
// falls back to ".\" (the current directory). Computed afresh at every call.
std::wstring GetUserFolder();
std::wstring GetDataFolder();
std::wstring GetLogPath();       // user folder + "\Orvane.log"
std::wstring GetSettingsPath();  // user folder + "\Orvane.ini"

// The lookup after the shell call: `base` is the shell folder, or null when
// the shell call failed. Appends "\Orvane" and creates that one level.
std::wstring FolderUnder(const wchar_t* base);
