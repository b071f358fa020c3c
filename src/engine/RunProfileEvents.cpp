// The five event entries: under the engine lock, evaluate the elements the
// event covers, then write the event's values into the joystick's pad slot
// with the consumed groups zeroed.
#include "engine/RunProfile.h"

namespace {

bool ValidJoy(int32_t joyId) { return joyId >= -1 && joyId <= 3; }

}  // namespace

bool RunProfile::StickActive(int stick, int32_t joyId) const {
    if (!ValidJoy(joyId)) return false;
    const int lists[3] = {kListPair0 + stick, stick == 0 ? kListX : kListRx, stick == 0 ? kListY : kListRy};
    for (int list : lists)
        for (const ElementTrigger* e : classLists[list]) {
            const PadState& s = e->GroupState(joyId);
            if (s.active && s.source == joyId) return true;
        }
    return false;
}

bool RunProfile::ReadAsPair(int stick, int32_t joyId) const {
    if (!ValidJoy(joyId)) return false;
    for (const ElementTrigger* e : classLists[kListPair0 + stick]) {
        const Page* page = e->PageFor(joyId);
        if (page && !PairOff(*page, stick)) return true;
    }
    return false;
}

// Each stick has one writer: the pair event when its page reads it as a
// pair, else the axes event. Both events come in the same poll (axes first)
// and the axes event repeats while a stick is held, so two writers would put
// a taken stick on the pad between them, or hold a freed one at 0. A stick
// is 0 while any function of it is active after this event's evaluation.
void RunProfile::WriteSticks(int32_t joyId, bool pairEvent, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const bool mine[2] = {ReadAsPair(0, joyId) == pairEvent, ReadAsPair(1, joyId) == pairEvent};
    if (StickActive(0, joyId)) x0 = y0 = 0;
    if (StickActive(1, joyId)) x1 = y1 = 0;
    if (mine[0] && mine[1])
        padMap.WriteThumbs(joyId, x0, y0, x1, y1);
    else if (mine[0])
        padMap.WriteStickThumbs(joyId, 0, x0, y0);
    else if (mine[1])
        padMap.WriteStickThumbs(joyId, 1, x1, y1);
}

void RunProfile::OnXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz) {
    EntryLock guard(*this);
    WakeOnExit wake{*this};
    if (!Processing()) return;
    if (ValidJoy(joyId)) {
        const int32_t values[6] = {x, y, z, rx, ry, rz};
        for (int c = kListX; c <= kListRz; ++c) {
            for (ElementTrigger* e : classLists[c]) {
                // A stick works either as two axes or as a pair on a page.
                if (c != kListZ && c != kListRz) {
                    const Page* page = e->PageFor(joyId);
                    if (!page || !e->ReadOn(*page)) continue;
                }
                e->OnAxis(joyId, values[c]);
            }
        }
    }
    WriteSticks(joyId, false, x, y, rx, ry);
}

void RunProfile::OnPair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0, int32_t,
                        int32_t length0, int32_t angle1, int32_t, int32_t length1) {
    EntryLock guard(*this);
    WakeOnExit wake{*this};
    if (!Processing()) return;
    if (ValidJoy(joyId)) {
        const int32_t xs[2] = {x0, x1}, ys[2] = {y0, y1}, angles[2] = {angle0, angle1},
                      lengths[2] = {length0, length1};
        for (int pair = 0; pair < 2; ++pair)
            for (ElementTrigger* e : classLists[kListPair0 + pair]) {
                const Page* page = e->PageFor(joyId);
                if (!page || !e->ReadOn(*page)) continue;
                e->OnStick(joyId, pair == 0, xs[pair], ys[pair], angles[pair], lengths[pair]);
            }
    }
    WriteSticks(joyId, true, x0, y0, x1, y1);
}

void RunProfile::OnSliderTrigger(int32_t joyId, int32_t s0, int32_t s1) {
    EntryLock guard(*this);
    WakeOnExit wake{*this};
    if (!Processing()) return;
    bool consumed[2] = {false, false};
    if (ValidJoy(joyId)) {
        const int32_t values[2] = {s0, s1};
        for (int k = 0; k < 2; ++k)
            for (ElementTrigger* e : classLists[kListSlider0 + k])
                if (e->OnAxis(joyId, values[k])) consumed[k] = true;
    }
    padMap.WriteTriggers(joyId, consumed[0] || s0 <= 0 ? 0 : s0, consumed[1] || s1 <= 0 ? 0 : s1);
}

void RunProfile::OnPov(int32_t joyId, uint32_t dirs0, uint32_t dirs1, uint32_t dirs2, uint32_t dirs3,
                       int32_t value0, int32_t value1, int32_t value2, int32_t value3) {
    EntryLock guard(*this);
    WakeOnExit wake{*this};
    if (!Processing()) return;
    const uint32_t dirs[4] = {dirs0, dirs1, dirs2, dirs3};
    const int32_t values[4] = {value0, value1, value2, value3};
    uint32_t hats = 0;
    for (int h = 0; h < 4; ++h) {
        bool consumed = false;
        if (ValidJoy(joyId))
            for (ElementTrigger* e : classLists[kListHat0 + h])
                if (e->OnHat(joyId, dirs[h], values[h])) consumed = true;
        if (!consumed) hats |= (dirs[h] & 0xFFu) << (8 * h);
    }
    padMap.WriteHats(joyId, hats);
}

void RunProfile::OnButton(int32_t joyId, uint32_t pressedMask, const uint8_t* states, const int32_t* values) {
    EntryLock guard(*this);
    WakeOnExit wake{*this};
    if (!Processing()) return;
    uint32_t consumed = 0;
    if (ValidJoy(joyId) && states && values) {
        const std::vector<ElementTrigger*>& buttons = classLists[kButtonList];
        for (int i = 0; i < kButtonEvaluated; ++i)
            if (buttons[static_cast<size_t>(i)]->OnButtonState(joyId, states[i], values[i])) consumed |= 1u << i;
    }
    padMap.WriteButtons(joyId, pressedMask & ~consumed);
}
