#pragma once
#include <cstdint>
#include <initializer_list>

#include "config/Records.h"
#include "main/ExportCall.h"
#include "orvane/OrvaneRun.h"

// Argument handling shared by the configuration exports. A null text
// argument is refused: the export gives its failure value and changes
// nothing.
inline bool AllTexts(std::initializer_list<const wchar_t*> texts) {
    for (const wchar_t* t : texts)
        if (!t) {
            Refuse(ORV_REASON_NULL_ARGUMENT);
            return false;
        }
    return true;
}

inline PageWords MakePageWords(int32_t padIndex, int32_t pair0, int32_t pair1, int32_t hat8Way, int32_t hold,
                               int32_t threshold, int32_t timing) {
    return PageWords{static_cast<uint32_t>(padIndex), static_cast<uint32_t>(pair0), static_cast<uint32_t>(pair1),
                     static_cast<uint32_t>(hat8Way),  static_cast<uint32_t>(hold),  static_cast<uint32_t>(threshold),
                     static_cast<uint32_t>(timing)};
}
