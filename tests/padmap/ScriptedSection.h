#pragma once
// A pad section the test writes by hand, field by field, standing in for
// an engine whose heartbeat the test drives.
#include <windows.h>

#include <cstring>

#include "padmap/PadMap.h"

class ScriptedSection {
public:
    ScriptedSection() {
        mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PadMap),
                                      kPadMapName);
        if (mapping_)
            map_ = static_cast<PadMap*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(PadMap)));
        if (map_) std::memset(map_, 0, sizeof(PadMap));
    }
    ~ScriptedSection() {
        if (map_) UnmapViewOfFile(map_);
        if (mapping_) CloseHandle(mapping_);
    }
    ScriptedSection(const ScriptedSection&) = delete;
    ScriptedSection& operator=(const ScriptedSection&) = delete;

    bool Ok() const { return map_ != nullptr; }
    PadMap& Map() { return *map_; }
    PadSlot& Slot(int i) { return map_->slots[i]; }
    void Beat() { ++map_->heartbeat; }

private:
    HANDLE mapping_ = nullptr;
    PadMap* map_ = nullptr;
};

// A millisecond clock the test sets.
struct FakeClock {
    static inline volatile DWORD now = 0;
    static DWORD WINAPI Read() { return now; }
};
