#pragma once
#include "config/Records.h"
#include "config/TriggerCode.h"

// Which trigger codes can ever fire, as the engine's trigger table and its
// page filters decide. Used by the profile check; no Windows calls.
namespace reach {

// Why no controller input drives the code's element, or null when one does.
const wchar_t* NoElementReason(TriggerCode code);
// Whether the engine's table has an element of that code (the second button
// family included): a function on it binds and gives the element pages.
bool InTable(TriggerCode code);
// Why `page` never evaluates the element of a driven code, or null.
const wchar_t* NotReadReason(const Page& page, TriggerCode code);
// A half of one of the six axes: scaled input, 0 until a scale is given.
bool IsAxisHalf(TriggerCode code);

}  // namespace reach
