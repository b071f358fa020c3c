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

bool ElementTrigger::Ready(const PadState& s) const {
    return s.page >= 0 && s.page < PageEntries() && pageOf[static_cast<size_t>(s.page)] &&
           !bound[static_cast<size_t>(s.page)].empty();
}

bool ElementTrigger::Bind(int page, Page* pageRecord, Function* f) {
    Scope scope(*this);
    if (!scope || page < 0) return false;
    const uint32_t select = f->fields.modifierSelect;
    if ((select & SelectFirst) && f->link.modifier1Code == 0) return false;
    if ((select & SelectSecond) && f->link.modifier2Code == 0) return false;
    const size_t need = static_cast<size_t>(page) + 1;
    if (pageOf.size() < need) {
        pageOf.resize(need, nullptr);
        dependents.resize(need);
        cycleTotalA.resize(need, 0);
        cycleTotalB.resize(need, 0);
        bound.resize(need);
    }
    pageOf[static_cast<size_t>(page)] = pageRecord;
    bound[static_cast<size_t>(page)].push_back(std::make_unique<BoundFunction>(f));
    LayoutCycles(page);
    return true;
}

void ElementTrigger::AddDependent(int page, ElementTrigger* e) {
    Scope scope(*this);
    if (!scope || page < 0) return;
    if (dependents.size() < static_cast<size_t>(page) + 1) dependents.resize(static_cast<size_t>(page) + 1);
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
        if (padPage[k] < 0) continue;
        padStates[k + 1] = &ownPadStates[k + 1];
        ownPadStates[k + 1].page = padPage[k];
    }
}

void ElementTrigger::Tick(uint32_t elapsed) {
    Scope scope(*this);
    if (!scope) return;
    for (int i = 0; i < kGroups; ++i) {
        const PadState& s = ownPadStates[i];
        if (s.page < 0 || s.page >= PageEntries()) continue;
        auto& list = bound[static_cast<size_t>(s.page)];
        for (size_t k = 0; k < list.size(); ++k) {
            BoundFunction& b = *list[k];
            if (!b.active) continue;
            if (b.delayTiming || b.holdTiming1 || b.holdTiming2) {
                b.delayElapsed += elapsed;
                b.holdElapsed += elapsed;
            } else {
                b.holdElapsed = 0;
            }
            // The joystick ID that triggered it selects this same group.
            if (b.source >= -1 && b.source <= 3 && padStates[b.source + 1] == &s)
                Evaluate(b.source, false, false);
        }
    }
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
    if (!s.saved.active || !Ready(s)) return;
    // The held element continues on the new page as freshly pressed: one
    // evaluation covers every function bound there.
    s.active = s.saved.active;
    s.source = s.saved.source;
    s.value = s.saved.value;
    s.x = s.saved.x;
    s.y = s.saved.y;
    s.pressEdge = 1;
    s.releaseEdge = 0;
    if (s.source >= -1 && s.source <= 3) Evaluate(s.source, true, false);
}
