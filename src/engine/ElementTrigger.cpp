// Binding, page selection, ticks and page changes of one element.
#include "engine/ElementTrigger.h"

#include "engine/ElementScope.h"
#include "engine/RunProfile.h"

ElementTrigger::ElementTrigger(RunProfile* engine, TriggerCode code) : code(code), engine(engine) {
    for (int i = 0; i < kGroups; ++i) {
        ownPadStates[i].owner = this;
        padStates[i] = &ownPadStates[0];
    }
}

Page* ElementTrigger::PageFor(int32_t joyId) const {
    if (joyId < -1 || joyId > 3) return nullptr;
    const int32_t p = padStates[joyId + 1]->page;
    return p >= 0 && p < PageEntries() ? pageOf[static_cast<size_t>(p)] : nullptr;
}

bool ElementTrigger::ReadOn(const Page& page) const {
    switch (TriggerClass(code)) {
        case trigger::kAxisX:
        case trigger::kAxisY: return page.pairMode[0] == PairOff;
        case trigger::kAxisRx:
        case trigger::kAxisRy: return page.pairMode[1] == PairOff;
        case trigger::kPair0: return page.pairMode[0] != PairOff;
        case trigger::kPair1: return page.pairMode[1] != PairOff;
        default: return true;
    }
}

bool ElementTrigger::Ready(const PadState& s) const {
    return s.page >= 0 && s.page < PageEntries() && pageOf[static_cast<size_t>(s.page)] &&
           !bound[static_cast<size_t>(s.page)].groups[0].empty();
}

int32_t ElementTrigger::JoyOf(const PadState& s) const {
    if (s.source >= -1 && s.source <= 3 && padStates[s.source + 1] == &s) return s.source;
    for (int32_t joyId = -1; joyId <= 3; ++joyId)
        if (padStates[joyId + 1] == &s) return joyId;
    return -2;  // a pad state no joystick uses
}

void ElementTrigger::GrowPages(int page) {
    const size_t need = static_cast<size_t>(page) + 1;
    if (pageOf.size() >= need) return;
    pageOf.resize(need, nullptr);
    dependents.resize(need);
    cycleTotalA.resize(need, 0);
    cycleTotalB.resize(need, 0);
    bound.resize(need);
}

bool ElementTrigger::Bind(int page, Page* pageRecord, Function* f) {
    Scope scope(*this);
    if (!scope || page < 0) return false;
    const uint32_t select = f->fields.modifierSelect;
    if ((select & SelectFirst) && f->link.modifier1Code == 0) return false;
    if ((select & SelectSecond) && f->link.modifier2Code == 0) return false;
    GrowPages(page);
    pageOf[static_cast<size_t>(page)] = pageRecord;
    for (FunctionList& list : bound[static_cast<size_t>(page)].groups) list.push_back(std::make_unique<BoundFunction>(f));
    LayoutCycles(page);
    return true;
}

void ElementTrigger::AddDependent(int page, ElementTrigger* e) {
    Scope scope(*this);
    if (!scope || page < 0) return;
    // A modifier button follows page switches to the pages its dependents
    // are on, even with no function of its own there.
    GrowPages(page);
    dependents[static_cast<size_t>(page)].push_back(e);
}

void ElementTrigger::Clear() {
    Scope scope(*this);
    if (!scope) return;
    ForceRelease(-2);
    bound.clear();
    dependents.clear();
    pageOf.clear();
    cycleTotalA.clear();
    cycleTotalB.clear();
    for (int i = 0; i < kGroups; ++i) {
        ownPadStates[i].Reset();
        padStates[i] = &ownPadStates[0];
    }
}

void ElementTrigger::Relayout(int page) {
    Scope scope(*this);
    if (scope && page >= 0 && page < PageEntries()) LayoutCycles(page);
}

void ElementTrigger::ReleaseAllGroups() {
    Scope scope(*this);
    if (!scope) return;
    ForceRelease(-2);
    for (auto& list : dependents) list.clear();
}

void ElementTrigger::StartPages(int32_t start, const int32_t (&padPage)[4]) {
    Scope scope(*this);
    if (!scope) return;
    for (int i = 0; i < kGroups; ++i) padStates[i] = &ownPadStates[0];
    ownPadStates[0].page = start;
    for (int k = 0; k < 4; ++k) {
        if (padPage[k] < 0) {
            // No longer a pad of its own: nothing may tick on its old page.
            ownPadStates[k + 1].Reset();
            continue;
        }
        padStates[k + 1] = &ownPadStates[k + 1];
        ownPadStates[k + 1].page = padPage[k];
    }
}

void ElementTrigger::Tick(uint32_t elapsed) {
    Scope scope(*this);
    if (!scope) return;
    for (int i = 0; i < kGroups; ++i) {
        PadState& s = ownPadStates[i];
        if (!Ready(s)) continue;
        const int32_t joyId = JoyOf(s);
        if (joyId < -1) continue;
        // Time first, once per function, then one evaluation for all.
        bool any = false;
        for (const auto& bp : ListOf(s)) {
            BoundFunction& b = *bp;
            if (!b.active) continue;
            any = true;
            if (b.delayTiming || b.holdTiming1 || b.holdTiming2) {
                b.delayElapsed += elapsed;
                b.holdElapsed += elapsed;
            } else {
                b.holdElapsed = 0;
            }
        }
        if (any) Evaluate(joyId, false, false);
    }
}

bool ElementTrigger::Ticking() const {
    // The same groups and functions as Tick visits.
    for (int i = 0; i < kGroups; ++i) {
        const PadState& s = ownPadStates[i];
        if (!Ready(s) || JoyOf(s) < -1) continue;
        for (const auto& bp : ListOf(s))
            if (bp->active) return true;
    }
    return false;
}

void ElementTrigger::ActivatePage(int32_t joyId, int32_t page) {
    Scope scope(*this);
    if (!scope || joyId < -1 || joyId > 3) return;
    PadState& s = StateOf(joyId);
    if (page < 0 || page >= PageEntries() || page == s.page) return;
    if (s.active && s.heldAsModifier && s.page >= 0 && s.page < static_cast<int32_t>(dependents.size())) {
        for (ElementTrigger* d : dependents[static_cast<size_t>(s.page)])
            if (d->StateOf(joyId).pageSwitched) return;
    }
    s.saved = {s.active, s.source, s.pressEdge, s.releaseEdge, s.value, s.x, s.y};
    ForceRelease(joyId);
    s.page = page;
    s.cycleA = 0;
    // Only an element that is held continues on the new page as freshly
    // pressed: one that is up (a latch or a hold left running after its
    // release) starts nothing there, and neither does one that the new
    // page's events never reach, as they could never release it. Nor
    // does anything once one event's switches are many (see SwitchesSpent).
    const Page* next = pageOf[static_cast<size_t>(page)];
    if (engine->Releasing() || engine->SwitchesSpent() || !s.saved.active || s.saved.releaseEdge || !Ready(s) || !next || !ReadOn(*next)) return;
    const int32_t source = s.saved.source;
    if (source < -1 || source > 3 || padStates[source + 1] != &s) return;
    s.value = s.saved.value;
    s.x = s.saved.x;
    s.y = s.saved.y;
    s.pressEdge = 1;
    s.releaseEdge = 0;
    Evaluate(source, true, false);
}
