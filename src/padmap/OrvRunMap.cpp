#include "padmap/OrvRunMap.h"

#include <mmsystem.h>

OrvRunMap::OrvRunMap() : ImplThread<OrvRunMap>(this) {}

OrvRunMap::~OrvRunMap() { CloseMap(); }

void OrvRunMap::OnThreadPeriod() {
    // Only this thread writes the heartbeat, so the plain increment is safe.
    if (view_) view_->heartbeat = view_->heartbeat + 1;
}

void OrvRunMap::CloseMap() {
    if (IsRunning()) Stop(kNoTimeout);
    if (view_) UnmapViewOfFile(const_cast<PadMap*>(view_));
    if (mapping_) CloseHandle(mapping_);
    ClearFields();
}

void OrvRunMap::AbandonView() {
    if (IsRunning()) Stop(kNoTimeout);
    if (mapping_) CloseHandle(mapping_);
    ClearFields();
}

void OrvRunMap::ClearFields() {
    view_ = nullptr;
    mapping_ = nullptr;
    lastCheck_.Clear();
}
