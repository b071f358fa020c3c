#pragma once
// The checker's only window into the engine's internals: which bound
// functions are active or latched, the press state of an element for a
// joystick, the press-cycle position and length. Everything else the checker
// sees at the output boundary. When the engine's records change shape, this
// file is the one to adapt.
#include <cstdint>
#include <set>

#include "config/Records.h"
#include "engine/ElementTrigger.h"
#include "engine/RunProfile.h"

namespace check {

struct BoundView {
    const void* owner;        // the identity the engine passes to the output
    const Function* function;
    int page;
    bool active, latched;
    int step, outputStep;
    int32_t source;
    bool modifierHeld;  // either modifier flag set
};

struct GroupView {
    bool active;
    int32_t source;
    bool heldAsModifier;
    int32_t cycleA;
    int32_t page;
};

class EngineProbe {
public:
    explicit EngineProbe(const RunProfile& engine) : engine_(engine) {}

    const ElementTrigger* Element(uint32_t code) const { return engine_.Find(code); }

    // Every bound function of every element once, with its element.
    template <class Visit>
    void ForEachBound(Visit visit) const {
        std::set<const void*> seen;
        for (const auto& e : engine_.Elements())
            for (int32_t joyId = -1; joyId <= 3; ++joyId)
                for (int p = 0; p < e->PageEntries(); ++p)
                    ForEachBoundOn(*e, p, joyId, [&](const BoundView& b) {
                        if (seen.insert(b.owner).second) visit(*e, b);
                    });
    }

    // The functions of one element on one page as the pad group of a
    // joystick ID sees them.
    template <class Visit>
    void ForEachBoundOn(const ElementTrigger& e, int page, int32_t joyId, Visit visit) const {
        const auto* list = e.BoundOn(page, joyId);
        if (!list) return;
        for (const auto& b : *list) visit(View(*b, page));
    }

    // The press state the element keeps for a joystick ID (-1..3).
    static GroupView Group(const ElementTrigger& e, int32_t joyId) {
        const PadState& s = e.GroupState(joyId);
        return GroupView{s.active != 0, s.source, s.heldAsModifier != 0, s.cycleA, s.page};
    }

    static int32_t CycleTotalA(const ElementTrigger& e, int page) {
        return page >= 0 && page < e.PageEntries() ? e.CycleTotalA(page) : 0;
    }

private:
    static BoundView View(const BoundFunction& b, int page) {
        return BoundView{&b,           b.function,    page,     b.active != 0, b.latched != 0,
                         b.step,       b.outputStep,  b.source, b.modifier1Held || b.modifier2Held};
    }
    const RunProfile& engine_;
};

}  // namespace check
