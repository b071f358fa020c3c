#pragma once
#include <cstdint>

// Receiver of the preview report: which keys and buttons the queued actions
// hold and how the mouse would move. Implemented by the engine host.
class OutputReportTarget {
public:
    // keyList: virtual-key codes, ascending; buttonList: button indices 0..4,
    // ascending; absX/absY: pointer target or -1. Pointers are valid only
    // during the call.
    virtual void ReportOutput(const uint8_t* keyList, int32_t keyCount, int32_t speedX, int32_t speedY,
                              int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY,
                              const uint8_t* buttonList, int32_t buttonCount) = 0;

protected:
    ~OutputReportTarget() = default;
};
