#include "padmap/OrvRunMap.h"

#include <cstring>

bool OrvRunMap::OpenForWriting() {
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PadMap),
                                  kPadMapName);
    if (mapping_) {
        view_ = static_cast<PadMap*>(
            MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(PadMap)));
        if (view_) {
            // A section another process still holds is taken over and cleared.
            std::memset(const_cast<PadMap*>(view_), 0, sizeof(PadMap));
            if (Start(kHeartbeatMs)) return true;
        }
    }
    CloseMap();
    return false;
}

volatile PadSlot* OrvRunMap::SlotFor(int joyId) const {
    if (!view_ || joyId < -1 || joyId >= kPadCount) return nullptr;
    return &view_->slots[joyId < 0 ? 0 : joyId];
}

namespace {
template <class F, class V>
bool Store(volatile F& field, V value) {
    F narrowed = static_cast<F>(value);
    if (field == narrowed) return false;
    field = narrowed;
    return true;
}

bool Count(volatile PadSlot* slot, bool changed) {
    if (changed) slot->packet = slot->packet + 1;
    return changed;
}
}  // namespace

bool OrvRunMap::WriteThumbs(int joyId, int32_t lx, int32_t ly, int32_t rx, int32_t ry) {
    volatile PadSlot* slot = SlotFor(joyId);
    if (!slot) return false;
    bool changed = Store(slot->thumbLX, lx);
    changed |= Store(slot->thumbLY, ly);
    changed |= Store(slot->thumbRX, rx);
    changed |= Store(slot->thumbRY, ry);
    return Count(slot, changed);
}

bool OrvRunMap::WriteStickThumbs(int joyId, int stick, int32_t x, int32_t y) {
    volatile PadSlot* slot = SlotFor(joyId);
    if (!slot || stick < 0 || stick > 1) return false;
    bool changed = stick == 0 ? Store(slot->thumbLX, x) : Store(slot->thumbRX, x);
    changed |= stick == 0 ? Store(slot->thumbLY, y) : Store(slot->thumbRY, y);
    return Count(slot, changed);
}

bool OrvRunMap::WriteTriggers(int joyId, int32_t left, int32_t right) {
    volatile PadSlot* slot = SlotFor(joyId);
    if (!slot) return false;
    bool changed = Store(slot->triggerL, left > 0 ? left : 0);
    changed |= Store(slot->triggerR, right > 0 ? right : 0);
    return Count(slot, changed);
}

bool OrvRunMap::WriteHats(int joyId, uint32_t hats) {
    volatile PadSlot* slot = SlotFor(joyId);
    if (!slot) return false;
    // The four hat bytes go as one 32-bit store.
    return Count(slot, Store(*reinterpret_cast<volatile uint32_t*>(slot->hats), hats));
}

bool OrvRunMap::WriteButtons(int joyId, uint32_t buttons) {
    volatile PadSlot* slot = SlotFor(joyId);
    if (!slot) return false;
    return Count(slot, Store(slot->buttons, buttons));
}

void OrvRunMap::SetDisabled(bool disabled) {
    if (!view_) return;
    for (auto& slot : view_->slots) slot.disabled = disabled ? 1 : 0;
}
