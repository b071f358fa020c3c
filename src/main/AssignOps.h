#pragma once
#include <cstdint>

class OrvMain;

// The joystick-assignment operations behind the exports. `index` is the
// joystick's position among the assignment records (one per enumerated
// device); the joystick input takes the same index. Each takes OrvMain's
// lock and answers 0 for an index without a record.
namespace configops {

uint8_t SetAssignJoyLimit(OrvMain& main, int32_t index, int32_t joyId, int32_t deadZone, int32_t saturation,
                          int32_t scale, int32_t rotation0, int32_t rotation1);
uint8_t UpdateAssignJoyFunc(OrvMain& main, int32_t index, uint32_t logicalCode, uint32_t sourceCode);
uint8_t ClearAssignJoyFunc(OrvMain& main, int32_t index);
uint8_t UpdateAssignJoyPair(OrvMain& main, int32_t index, uint32_t pairCode, uint32_t xCode, uint32_t yCode);
uint8_t ClearAssignJoyPair(OrvMain& main, int32_t index);

// The record's limits back to their defaults (the joystick input keeps its
// own), its remaps and pair sources cleared as the two clear exports do.
void ResetAssignment(OrvMain& main, int32_t index);
// ResetAssignment for every record.
void ResetAssignments(OrvMain& main);

// One default record per enumerated device, in device order; the caller
// holds OrvMain's lock or runs before the engine is started.
void CreateAssignments(OrvMain& main);

}  // namespace configops
