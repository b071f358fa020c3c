#pragma once
// The sample host's pad switches: --install-pad GAME.exe copies the pad proxy
// of the game's bitness into the game's folder under the system XInput file
// names; --remove-pad GAME.exe deletes those copies again. A file of such a
// name that is not an OrvanePad (by its version resource) is never touched.
#include <windows.h>

#include <string>

// The XInput names a game may load; the proxy takes each of them.
extern const wchar_t* const kPadFileNames[3];

// Whether the file's version resource names it an OrvanePad.
bool IsOrvanePad(const std::wstring& path);

// Exit codes: 0 done, 1 refused or failed (the reason printed).
int InstallPad(const std::wstring& hostFolder, const std::wstring& game);
int RemovePad(const std::wstring& game);
