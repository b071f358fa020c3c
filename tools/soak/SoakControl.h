#pragma once
#include "SoakState.h"

// The control thread: switches the mapping and the reports off and on,
// pauses, resumes, resets, re-registers callbacks and calls the trampolines
// until the stop flag. Whatever it switches off it switches on again within
// a second, and only then counts the reports as expected again.
void RunControlThread(SoakState& s);
