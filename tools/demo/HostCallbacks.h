#pragma once
// The sample host's callbacks: what every host callback of OrvaneRun.dll
// receives, printed (status, controllers, profile and page) or kept while
// the host previews (live values and the output the engine would make).
#include <windows.h>

#include <string>
#include <vector>

// Registers every callback with the loaded library; stamps count from `startTick`.
bool RegisterCallbacks(HMODULE dll, DWORD startTick);
// Keeps the live values from now on, or stops keeping them.
void RecordLive(bool on);
// The live values kept so far, in arrival order.
std::vector<std::string> LiveLines();
