#include "VJoySource.h"

VJoySource::~VJoySource() {
    if (view_) UnmapViewOfFile(const_cast<VJoySectionData*>(view_));
    if (mapping_) CloseHandle(mapping_);
}

bool VJoySource::Open() {
    if (view_) return true;
    mapping_ = OpenFileMappingW(FILE_MAP_READ, FALSE, kVJoySectionName);
    if (!mapping_) return false;
    view_ = static_cast<const volatile VJoySectionData*>(
        MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(VJoySectionData)));
    if (view_) return true;
    CloseHandle(mapping_);
    mapping_ = nullptr;
    return false;
}

bool VJoySource::Read(VJoySectionData& out) { return Open() && ReadVJoySection(view_, out); }
