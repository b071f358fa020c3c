#pragma once
#include <cstdint>

#include "orvane/OrvaneRun.h"  // the reason codes

// Why the calling thread's last export call was refused. Each export opens
// an ExportCall first: the call's reason starts at none, whatever refuses it
// below (a gate, an operation) records a code with Refuse, and when the
// export returns its reason becomes the thread's last reason and a refusal
// is written to the log. Scopes nest, so an export a host calls from inside
// a callback leaves the reason of the export that raised the callback alone.
class ExportCall {
public:
    explicit ExportCall(const char* exportName);
    ~ExportCall();
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;

    bool Refused() const { return reason_ != 0; }

private:
    friend void Refuse(int32_t reason);
    const char* name_;
    int32_t reason_ = 0;
    ExportCall* outer_;
};

// Records the reason for the export call in progress on this thread (the
// latest one wins); outside any export call it becomes the thread's last
// reason at once.
void Refuse(int32_t reason);

// The thread's last reason; reading it changes nothing.
int32_t LastReason();
// The fixed text of a reason code; "unknown reason" for any other number.
const wchar_t* ReasonText(int32_t reason);

// True when the thread is inside a host callback of one of `kinds`
// (frame/Callbacks.h); the export call is then refused as called from
// inside a callback.
bool RefusedInCallback(uintptr_t kinds);
