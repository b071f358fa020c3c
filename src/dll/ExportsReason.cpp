// The refusal reason export: reads the thread's last reason and leaves it.
#include <algorithm>
#include <cwchar>

#include "main/ExportCall.h"
#include "orvane/OrvaneRun.h"

extern "C" {

int32_t API_GetLastReason(wchar_t* text, int32_t chars) {
    const int32_t reason = LastReason();
    if (text && chars > 0) {
        const wchar_t* t = ReasonText(reason);
        const size_t n = std::min(wcslen(t), static_cast<size_t>(chars) - 1);
        wmemcpy(text, t, n);
        text[n] = 0;
    }
    return reason;
}

}  // extern "C"
