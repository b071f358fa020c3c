// The element evaluators: input values into presses, updates and releases
// of one pad group, the modifier capture and the forced release.
#include "engine/ElementScope.h"
#include "engine/ElementTrigger.h"
#include "engine/RunProfile.h"

namespace {

bool ValidJoy(int32_t joyId) { return joyId >= -1 && joyId <= 3; }

// Whether angle a (tenths of a degree, 0 = right, 900 = down) lies in the
// direction `sub` of a pair in sector mode (w2 > 0 adds the diagonals).
bool InSector(uint32_t sub, int32_t a, int32_t w1, int32_t w2) {
    const int32_t A = w1 / 2 + w2 / 2;
    const int32_t B = w1 / 2 - w2 / 2;
    switch (sub) {
        case trigger::kUp: return A - 1800 < a && a <= -A;
        case trigger::kUpRight: return w2 > 0 && -A < a && a <= -B;
        case trigger::kRight: return -B < a && a <= B;
        case trigger::kDownRight: return w2 > 0 && B < a && a <= A;
        case trigger::kDown: return A < a && a <= 1800 - A;
        case trigger::kDownLeft: return w2 > 0 && 1800 - A < a && a <= 1800 - B;
        case trigger::kLeft: return a > 1800 - B || a <= B - 1800;
        case trigger::kUpLeft: return w2 > 0 && B - 1800 < a && a <= A - 1800;
        default: return false;
    }
}

// Diagonal mode: only the four diagonals, each (w1 - 900) / 2 wider per side.
bool InDiagonal(uint32_t sub, int32_t a, int32_t w1) {
    const int32_t D = (w1 - 900) / 2;
    switch (sub) {
        case trigger::kUpRight: return D - 900 < a && a <= -D;
        case trigger::kDownRight: return -D < a && a <= D + 900;
        case trigger::kDownLeft:
            if (D >= 0) return D + 900 < a && a <= 1800 - D;
            return (D + 900 < a && a <= 1800) || a < -1800 - D;
        case trigger::kUpLeft:
            if (D <= 0) return -1800 - D < a && a <= D - 900;
            return (-1800 < a && a <= D - 900) || a > 1800 - D;
        default: return false;
    }
}

// Exact hat positions of the eight directions, sub-index 3 (up) to 10.
constexpr uint32_t kHat8[8] = {
    hatdir::kUp,   hatdir::kUp | hatdir::kRight,  hatdir::kRight, hatdir::kDown | hatdir::kRight,
    hatdir::kDown, hatdir::kDown | hatdir::kLeft, hatdir::kLeft,  hatdir::kUp | hatdir::kLeft};
// The bit of each main direction in 4-way mode: up, right, down, left.
constexpr uint32_t kHat4[4] = {hatdir::kUp, hatdir::kRight, hatdir::kDown, hatdir::kLeft};

}  // namespace

void ElementTrigger::Press(int32_t joyId, PadState& s, int32_t value, bool& consumed) {
    if (!s.active) {
        s.value = value;
        s.pressEdge = 1;
        s.releaseEdge = 0;
        Evaluate(joyId, true, false);
        consumed = s.active != 0;
    } else if (s.source == joyId) {
        s.value = value;
        if (s.releaseEdge) {
            s.pressEdge = 1;
            s.releaseEdge = 0;
        } else {
            s.pressEdge = 0;
        }
        Evaluate(joyId, true, false);
        consumed = true;
    }
}

void ElementTrigger::Release(int32_t joyId, PadState& s, int32_t value, bool& consumed) {
    if (!s.active || s.source != joyId) return;
    s.pressEdge = 0;
    s.releaseEdge = 1;
    s.value = value;
    Evaluate(joyId, true, false);
    consumed = true;
}

bool ElementTrigger::OnAxis(int32_t joyId, int32_t value) {
    if (!ValidJoy(joyId)) return false;
    Scope scope(*this);
    if (!scope) return false;
    PadState& s = StateOf(joyId);
    if (!Ready(s)) return false;
    const uint32_t sub = TriggerSubIndex(code);
    bool consumed = false;
    if (sub == trigger::kPositive || sub == trigger::kNegative) {
        const bool pressed = sub == trigger::kPositive ? value >= 1 : value <= -1;
        if (pressed) Press(joyId, s, value, consumed);
        else Release(joyId, s, 0, consumed);
    }
    return consumed;
}

bool ElementTrigger::OnStick(int32_t joyId, bool isPair0, int32_t x, int32_t y, int32_t angle, int32_t length) {
    if (!ValidJoy(joyId)) return false;
    Scope scope(*this);
    if (!scope) return false;
    PadState& s = StateOf(joyId);
    if (!Ready(s)) return false;
    const uint32_t sub = TriggerSubIndex(code);
    if (sub < trigger::kUp) return false;
    const Page& page = *pageOf[static_cast<size_t>(s.page)];
    const int pair = isPair0 ? 0 : 1;
    bool inside = false;
    if (length > 0) {
        if (page.pairMode[pair] == PairDiagonal) inside = InDiagonal(sub, angle, page.pairSpan[pair]);
        else inside = InSector(sub, angle, page.pairSpan[pair], page.pairDiagonal[pair]);
    }
    bool consumed = false;
    if (inside) {
        // Coordinates stored before the press pattern stores the length.
        const int32_t oldX = s.x, oldY = s.y;
        if (!s.active || s.source == joyId) {
            s.x = x;
            s.y = y;
        }
        Press(joyId, s, length, consumed);
        if (s.active && s.source != joyId) {
            s.x = oldX;
            s.y = oldY;
        }
    } else if (s.active && s.source == joyId) {
        s.x = 0;
        s.y = 0;
        Release(joyId, s, 0, consumed);
    }
    return consumed;
}

bool ElementTrigger::OnHat(int32_t joyId, uint32_t dirs, int32_t value) {
    if (!ValidJoy(joyId)) return false;
    Scope scope(*this);
    if (!scope) return false;
    PadState& s = StateOf(joyId);
    if (!Ready(s)) return false;
    const uint32_t sub = TriggerSubIndex(code);
    if (sub < trigger::kUp || sub > trigger::kUpLeft) return false;
    const Page& page = *pageOf[static_cast<size_t>(s.page)];
    bool pressed;
    if (!page.hat8Way) {
        if ((sub - trigger::kUp) % 2 != 0) return false;  // diagonals need 8-way
        pressed = (dirs & kHat4[(sub - trigger::kUp) / 2]) != 0;
    } else {
        pressed = dirs == kHat8[sub - trigger::kUp];
    }
    bool consumed = false;
    if (pressed) Press(joyId, s, value, consumed);
    else Release(joyId, s, value, consumed);
    return consumed;
}

bool ElementTrigger::OnButtonState(int32_t joyId, int32_t state, int32_t value) {
    if (!ValidJoy(joyId) || TriggerButtonField(code) == 0) return false;
    Scope scope(*this);
    if (!scope) return false;
    PadState& s = StateOf(joyId);
    // A button that only modifies others has no functions of its own.
    if (!Ready(s) && !HasDependents(s.page)) return false;
    bool consumed = false;
    switch (state) {
        case kButtonPressed: Press(joyId, s, value, consumed); break;
        case kButtonHeld:
            if (s.active && s.source == joyId) {
                s.pressEdge = 0;
                s.releaseEdge = 0;
                s.value = value;
                Evaluate(joyId, true, false);
                consumed = true;
            }
            break;
        case kButtonReleased: Release(joyId, s, value, consumed); break;
        default: break;  // kButtonIdle
    }
    return consumed;
}

bool ElementTrigger::UsesModifier(int32_t joyId, uint32_t modifierCode) const {
    // Read only: answered even while this element is busy.
    if (!ValidJoy(joyId)) return false;
    const PadState& s = *padStates[joyId + 1];
    if (!Ready(s)) return false;
    for (const auto& b : bound[static_cast<size_t>(s.page)].groups[OwnIndex(s)]) {
        const Function& f = *b->function;
        if (b->active && (f.link.modifier1Code == modifierCode || f.link.modifier2Code == modifierCode))
            return true;
    }
    return false;
}

void ElementTrigger::SetModifierHeld(int32_t joyId, uint32_t modifierCode, bool held) {
    if (!ValidJoy(joyId)) return;
    Scope scope(*this);
    if (!scope) return;
    PadState& s = StateOf(joyId);
    if (s.page < 0 || s.page >= PageEntries()) return;
    const uint8_t h = held ? 1 : 0;
    auto apply = [&](FunctionList& list) {
        bool changed = false;
        for (const auto& b : list) {
            const Function& f = *b->function;
            if (f.link.modifier1Code == modifierCode && b->modifier1Held != h) {
                b->modifier1Held = h;
                changed = true;
            }
            if (f.link.modifier2Code == modifierCode && b->modifier2Held != h) {
                b->modifier2Held = h;
                changed = true;
            }
        }
        return changed;
    };
    // A modifier let go counts as let go on every page: the dependent may be
    // on another page now and come back.
    if (!held) {
        for (int p = 0; p < PageEntries(); ++p)
            if (p != s.page) apply(bound[static_cast<size_t>(p)].groups[OwnIndex(s)]);
    }
    // While everything is let go the dependent is released in the same
    // pass: changing its step first would only press a key to let it go.
    if (Ready(s) && apply(ListOf(s)) && !engine->Releasing()) Evaluate(joyId, false, false);
}

bool ElementTrigger::CaptureAsModifier(int32_t joyId, bool isEvent, bool forced) {
    PadState& s = StateOf(joyId);
    const std::vector<ElementTrigger*>* deps =
        s.page >= 0 && s.page < static_cast<int32_t>(dependents.size()) ? &dependents[static_cast<size_t>(s.page)]
                                                                         : nullptr;
    if (!s.active) {
        // Only a press is taken as a modifier, never a forced release.
        if (!isEvent || !s.pressEdge || !deps || deps->empty()) return false;
        // A dependent busy further up the stack is what pressed this button
        // (a special of its own): taken as its modifier, the press would
        // change the step that made it, and the two would chase each other.
        bool used = false;
        for (ElementTrigger* e : *deps)
            if (!e->Busy() && e->UsesModifier(joyId, code)) used = true;
        if (!used) return false;
        s.active = 1;
        s.source = joyId;
        s.heldAsModifier = 1;
        // A dependent busy further up the stack gets the change as soon as
        // it is free; calls back into this element wait likewise.
        for (size_t i = 0; i < deps->size(); ++i) engine->SetModifierHeld(*(*deps)[i], joyId, code, true);
        return s.heldAsModifier != 0;
    }
    // Held as a modifier, the element runs none of its own functions, for
    // no joystick of the group; only the joystick that pressed it lets go.
    if (s.heldAsModifier) {
        if (s.source == joyId && (s.releaseEdge || forced)) {
            if (deps) {
                for (size_t i = 0; i < deps->size(); ++i) engine->SetModifierHeld(*(*deps)[i], joyId, code, false);
            }
            s.heldAsModifier = 0;
            s.active = 0;
            s.source = -1;
        }
        return true;
    }
    return false;
}

void ElementTrigger::ForceReleaseState(PadState& s) {
    const int32_t joyId = JoyOf(s);
    if (joyId < -1) return;
    // A modifier held for its dependents lets go of them.
    if (s.active && s.heldAsModifier) {
        s.pressEdge = 0;
        s.releaseEdge = 1;
        Evaluate(s.source >= -1 && s.source <= 3 ? s.source : joyId, true, true);
    }
    if (!Ready(s)) return;
    FunctionList& list = ListOf(s);
    // A forced release ends every function; one pass normally does, the
    // bound keeps a function that a nested call restarted from looping.
    for (size_t round = 0; round <= list.size(); ++round) {
        bool any = false;
        for (const auto& b : list) any = any || b->active;
        if (!any) break;
        s.pressEdge = 0;
        s.releaseEdge = 1;
        Evaluate(joyId, true, true);
    }
}

void ElementTrigger::ForceRelease(int32_t joyId) {
    if (joyId >= 0 && joyId <= 3) {
        ForceReleaseState(StateOf(joyId));
        return;
    }
    // Every pad state in use, each once: a group on a page without
    // functions here must not keep another group's keys down.
    for (int i = 0; i < kGroups; ++i) {
        PadState& s = ownPadStates[i];
        if (JoyOf(s) >= -1) ForceReleaseState(s);
    }
}
