#pragma once
#include <cstdint>
#include <string>

#include "config/Records.h"

class OrvMain;

// The profile and page operations behind the exports. Each takes OrvMain's
// lock for its whole run and brings the engine in line by the full or the
// light path. The exports add only their gate.
namespace configops {

bool InitialProfile(OrvMain& main, const std::wstring& name);
bool SetProfile(OrvMain& main, const std::wstring& name);
bool ClearProfile(OrvMain& main);
bool RemoveProfile(OrvMain& main, const std::wstring& name);
// Index of the new profile; 0 when the name is taken.
int32_t AddProfile(OrvMain& main, const std::wstring& name, const ProfileSettings& settings);
bool UpdateProfile(OrvMain& main, const std::wstring& name, const std::wstring& newName,
                   const ProfileSettings& settings);

bool ClearPage(OrvMain& main, const std::wstring& profileName);
bool RemovePage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName);
// Index of the new page in its profile; -1 when the profile does not exist.
int32_t AddPage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                const PageWords& words);
bool UpdatePage(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                const std::wstring& newName, const PageWords& words);

}  // namespace configops
