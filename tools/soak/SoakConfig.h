#pragma once
// The soak's configuration: the profiles every start builds, and the
// configuration thread's random edits, valid and invalid.
#include <string>

#include "SoakState.h"

constexpr const wchar_t* kProfileA = L"soak-a";  // bound to the target window program
constexpr const wchar_t* kProfileB = L"soak-b";  // the default profile
constexpr const wchar_t* kPageMain = L"main";
constexpr const wchar_t* kPageAlt = L"alt";

// Profiles soak-a and soak-b with pages main and alt and functions on every
// kind of element, the target window program bound to soak-a, both
// controllers assigned (joystick IDs 0 and 1, so sticks count), soak-a
// current. Results are counted, not judged: other threads change the same
// configuration meanwhile.
void BuildConfiguration(SoakState& s, CallSlot& slot, Dice& dice, const std::wstring& targetProgram);

// The configuration thread: random edits until the stop flag.
void RunConfigThread(SoakState& s, const std::wstring& targetProgram);
