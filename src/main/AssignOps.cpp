#include "main/AssignOps.h"

#include <algorithm>

#include "config/InputSlot.h"
#include "main/ExportCall.h"
#include "main/OrvMain.h"

namespace configops {
namespace {
// The record of controller `index`, or null, refusing the call.
JoyAssignment* RecordOrRefuse(OrvMain& main, int32_t index) {
    JoyAssignment* record = main.config.JoyAssignmentAt(index);
    if (!record) Refuse(ORV_REASON_INDEX_OUT_OF_RANGE);
    return record;
}

// The joystick input's answer; 0 means the controller did not open.
uint8_t OpenedOrRefuse(uint8_t result) {
    if (!result) Refuse(ORV_REASON_CONTROLLER_NOT_OPEN);
    return result;
}

uint8_t ClearFuncLocked(OrvMain& main, JoyAssignment& record, int32_t index) {
    record.remaps.clear();
    return main.joyInput.ResetInputSources(index);
}

uint8_t ClearPairLocked(OrvMain& main, JoyAssignment& record, int32_t index) {
    record.pairSources.clear();
    return main.joyInput.ResetPairSources(index);
}
}  // namespace

uint8_t SetAssignJoyLimit(OrvMain& main, int32_t index, int32_t joyId, int32_t deadZone, int32_t saturation,
                          int32_t scale, int32_t rotation0, int32_t rotation1) {
    LockGuard guard(main.lock);
    JoyAssignment* record = RecordOrRefuse(main, index);
    if (!record) return 0;
    return main.EditSuspended([&] {
        record->joyId = joyId;
        record->deadZone = deadZone;
        record->saturation = saturation;
        record->scale = scale;
        record->rotation0 = rotation0;
        record->rotation1 = rotation1;
        return OpenedOrRefuse(
            main.joyInput.SetJoyLimits(index, joyId, deadZone, saturation, scale, rotation0, rotation1));
    });
}

uint8_t UpdateAssignJoyFunc(OrvMain& main, int32_t index, uint32_t logicalCode, uint32_t sourceCode) {
    LockGuard guard(main.lock);
    JoyAssignment* record = RecordOrRefuse(main, index);
    if (!record) return 0;
    return main.EditDisarmed([&] {
        auto it = std::find_if(record->remaps.begin(), record->remaps.end(),
                               [&](const std::unique_ptr<InputRemap>& r) { return r->logicalCode == logicalCode; });
        InputRemap* remap;
        if (it != record->remaps.end()) {
            remap = it->get();
        } else {
            record->remaps.push_back(std::make_unique<InputRemap>());
            remap = record->remaps.back().get();
        }
        remap->logicalCode = logicalCode;
        remap->sourceCode = sourceCode;
        const int32_t logical = InputSlot(logicalCode), source = InputSlot(sourceCode);
        if (logical < 0 || source < 0) {
            Refuse(ORV_REASON_CODE_NEVER_FIRES);
            return uint8_t{0};
        }
        return OpenedOrRefuse(
            main.joyInput.SetInputSource(index, static_cast<uint32_t>(logical), static_cast<uint32_t>(source)));
    });
}

uint8_t ClearAssignJoyFunc(OrvMain& main, int32_t index) {
    LockGuard guard(main.lock);
    JoyAssignment* record = RecordOrRefuse(main, index);
    return record ? OpenedOrRefuse(ClearFuncLocked(main, *record, index)) : 0;
}

uint8_t UpdateAssignJoyPair(OrvMain& main, int32_t index, uint32_t pairCode, uint32_t xCode, uint32_t yCode) {
    LockGuard guard(main.lock);
    JoyAssignment* record = RecordOrRefuse(main, index);
    if (!record) return 0;
    return main.EditDisarmed([&] {
        auto it = std::find_if(record->pairSources.begin(), record->pairSources.end(),
                               [&](const std::unique_ptr<PairSource>& p) { return p->pair == pairCode; });
        PairSource* source;
        if (it != record->pairSources.end()) {
            source = it->get();
        } else {
            record->pairSources.push_back(std::make_unique<PairSource>());
            source = record->pairSources.back().get();
        }
        source->pair = pairCode;
        source->xSource = xCode;
        source->ySource = yCode;
        const int32_t x = InputSlot(xCode), y = InputSlot(yCode);
        if (pairCode != trigger::kPair0 && pairCode != trigger::kPair1) {
            Refuse(ORV_REASON_BAD_CODE);
            return uint8_t{0};
        }
        if (x < 0 || y < 0) {
            Refuse(ORV_REASON_CODE_NEVER_FIRES);
            return uint8_t{0};
        }
        const uint32_t pair = pairCode == trigger::kPair0 ? 0 : 1;
        return OpenedOrRefuse(
            main.joyInput.SetPairSources(index, pair, static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
    });
}

uint8_t ClearAssignJoyPair(OrvMain& main, int32_t index) {
    LockGuard guard(main.lock);
    JoyAssignment* record = RecordOrRefuse(main, index);
    return record ? OpenedOrRefuse(ClearPairLocked(main, *record, index)) : 0;
}

void ResetAssignment(OrvMain& main, int32_t index) {
    LockGuard guard(main.lock);
    JoyAssignment* record = main.config.JoyAssignmentAt(index);
    if (!record) return;
    record->ResetLimits();
    ClearFuncLocked(main, *record, index);
    ClearPairLocked(main, *record, index);
}

void ResetAssignments(OrvMain& main) {
    int32_t count;
    {
        LockGuard guard(main.lock);
        count = static_cast<int32_t>(main.config.joyAssignments.size());
    }
    for (int32_t i = 0; i < count; ++i) ResetAssignment(main, i);
}

void CreateAssignments(OrvMain& main) {
    const int count = main.joyInput.GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        JoyAssignment& record = main.config.AddJoyAssignment();
        main.joyInput.GetDeviceInfo(i, record.productName, record.productGuid, &record.attached,
                                    &record.isXInput);
    }
}

}  // namespace configops
