#pragma once
#include <cstdint>
#include <string>

class OrvMain;

// The process-binding operations behind the exports. Each takes OrvMain's
// lock for its whole run; a path without a device form or an unknown
// profile changes nothing and leaves the engine alone.
namespace configops {

// Removes the first binding of the path's device form (full path).
bool RemoveProcess(OrvMain& main, const std::wstring& path);
// Index of the new binding; -1 on failure (light path).
int32_t AddProcess(OrvMain& main, const std::wstring& path, const std::wstring& displayName,
                   const std::wstring& profileName);
// Updates the first binding of the path's device form, or adds one.
bool UpdateProcess(OrvMain& main, const std::wstring& path, const std::wstring& displayName,
                   const std::wstring& profileName);
// Removes every process binding (full path).
bool ClearProcesses(OrvMain& main);

}  // namespace configops
