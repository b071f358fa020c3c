#include "frame/Callbacks.h"

CallbackRegistry& Callbacks() {
    static CallbackRegistry registry;
    return registry;
}

void ReportStatus(const wchar_t* text) {
    if (OrvOnStatus fn = Callbacks().status.load(std::memory_order_relaxed)) fn(text);
}
