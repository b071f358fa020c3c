#pragma once
// The soak host's callbacks: they count what arrives and return at once.
// A trampoline call (the On* exports) is told apart by a marker argument and
// answered with a known value, so the run can check the trampoline passed
// its arguments and result through.
#include "SoakState.h"

constexpr int32_t kTrampolineJoy = 0x50AC;
constexpr const wchar_t* kTrampolineText = L"soak trampoline";

// Registers every callback with the loaded library.
void RegisterCallbacks(SoakState& s);
// One trampoline call of a random kind, its result checked.
void CallTrampolines(SoakState& s, CallSlot& slot, Dice& dice);
