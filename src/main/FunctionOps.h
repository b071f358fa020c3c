#pragma once
#include <cstdint>
#include <string>

#include "config/Records.h"

class OrvMain;

// The function operations behind the exports; each under OrvMain's lock for
// its whole run. Pages are addressed by profile name and page name.
namespace configops {

bool ClearFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName);
bool RemoveFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                    TriggerCode code, int32_t occurrence);
// Index of the new function in its page; -1 when the page does not exist.
int32_t AddFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                    const FunctionWords& words);
// Changes the occurrence-th function with the trigger of `words`, or adds
// one when there is no such occurrence.
bool UpdateFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                    int32_t occurrence, const FunctionWords& words);

}  // namespace configops
