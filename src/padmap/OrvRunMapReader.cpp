#include "padmap/OrvRunMap.h"

#include "frame/ElapsedMs.h"

bool OrvRunMap::OpenMap() {
    mapping_ = OpenFileMappingW(FILE_MAP_READ, FALSE, kPadMapName);
    if (mapping_) {
        view_ = static_cast<PadMap*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(PadMap)));
        if (view_) {
            lastCheck_ = clock_();
            return true;
        }
    }
    CloseMap();
    return false;
}

bool OrvRunMap::MapAlive() {
    if (!view_) return false;
    if (ElapsedMs(clock_(), lastCheck_) < kAliveCheckMs) return true;
    lastCheck_ = clock_();
    uint32_t h = view_->heartbeat;
    if (h == lastHeartbeat_) return false;
    lastHeartbeat_ = h;
    return true;
}
