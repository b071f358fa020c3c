#pragma once
#include <windows.h>

#include "VJoySection.h"

// The DLL's read-only view of the driver's section, opened on first use and
// kept while any DirectInput object of this process holds the source.
class VJoySource {
public:
    VJoySource() = default;
    ~VJoySource();
    VJoySource(const VJoySource&) = delete;
    VJoySource& operator=(const VJoySource&) = delete;

    // A consistent snapshot; false while no driver has published a section.
    bool Read(VJoySectionData& out);

private:
    bool Open();

    HANDLE mapping_ = nullptr;
    const volatile VJoySectionData* view_ = nullptr;
};
