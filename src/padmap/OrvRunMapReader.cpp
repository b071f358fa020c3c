#include "padmap/OrvRunMap.h"


bool OrvRunMap::OpenMap() {
    mapping_ = OpenFileMappingW(FILE_MAP_READ, FALSE, kPadMapName);
    if (mapping_) {
        view_ = static_cast<PadMap*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(PadMap)));
        if (view_) {
            lastCheck_.Mark();
            return true;
        }
    }
    CloseMap();
    return false;
}

bool OrvRunMap::MapAlive() {
    if (!view_) return false;
    if (!lastCheck_.Passed(kAliveCheckMs)) return true;
    lastCheck_.Mark();
    uint32_t h = view_->heartbeat;
    if (h == lastHeartbeat_) return false;
    lastHeartbeat_ = h;
    return true;
}
