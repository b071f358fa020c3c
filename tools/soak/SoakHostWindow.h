#pragma once
// The soak host's main window: the engine previews while it is in front, and
// keys released after it took the front arrive here. It keeps, per key and
// mouse button, the latest down and up it received.
#include <windows.h>

#include <vector>

#include "SoakPairs.h"

// Created on the calling thread, beside the target window; stamps count from `epoch`.
HWND CreateHostWindow(DWORD epoch);
// Handles the calling thread's messages (a device-change notice to the
// thread is left to the caller's own loop and dropped here).
void Pump();
void PumpFor(DWORD ms);
// What reached the window, as messages of the pairing check.
void AddHostInput(std::vector<InputMessage>& input);
