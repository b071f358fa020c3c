#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "config/Records.h"
#include "config/TriggerCode.h"
#include "engine/BoundFunction.h"
#include "engine/PadState.h"
#include "input/EventValues.h"

class RunProfile;

// One input element of the trigger table (an axis half, a stick or hat
// direction, a button): its bindings per page, its press state per pad group
// and the evaluators that turn input values into presses and releases.
//
// Every operation runs under the engine lock, which guards all elements (see
// RunProfile). A call from another element's operation that reaches this
// element while an operation of its own is still on the stack (a page switch,
// element press or modifier change that comes back round) is deferred by the
// engine and delivered as soon as this element is free again.
//
// Elements have no lock of their own, by choice: with one lock per element a
// tick and an event could each hold an element the other's cross-element
// call needs. Running ticks under the engine lock as well rules that out,
// and the busy flag takes over the one thing an element lock still did here,
// keeping a call that comes back round from entering an operation halfway.
class ElementTrigger {
public:
    static constexpr int kGroups = 5;  // joystick IDs -1..3
    using FunctionList = std::vector<std::unique_ptr<BoundFunction>>;

    ElementTrigger(RunProfile* engine, TriggerCode code);
    ElementTrigger(const ElementTrigger&) = delete;
    ElementTrigger& operator=(const ElementTrigger&) = delete;

    // Binding (engine lock held by the caller).
    bool Bind(int page, Page* pageRecord, Function* f);
    void AddDependent(int page, ElementTrigger* e);
    void Clear();
    void Relayout(int page);              // LayoutCycles inside the element's busy scope
    void ReleaseAllGroups();              // ForceRelease of every group, dependents emptied
    // Shared group on `start`; pad k (0..3) on a page of its own when
    // padPage[k] >= 0.
    void StartPages(int32_t start, const int32_t (&padPage)[4]);

    // Engine thread.
    void Tick(uint32_t elapsed);
    // Whether Tick has anything to do: a function active in a group that
    // ticks (with or without a running timer, as Tick evaluates every one).
    bool Ticking() const;
    // Page changes.
    void ActivatePage(int32_t joyId, int32_t page);

    // Evaluators; each returns whether the element is consumed.
    bool OnAxis(int32_t joyId, int32_t value);
    bool OnStick(int32_t joyId, bool isPair0, int32_t x, int32_t y, int32_t angle, int32_t length);
    // `dirs`: hatdir bits; `state`: a ButtonState.
    bool OnHat(int32_t joyId, uint32_t dirs, int32_t value);
    bool OnButtonState(int32_t joyId, int32_t state, int32_t value);

    // Modifier dependencies (called by the modifier element).
    bool UsesModifier(int32_t joyId, uint32_t modifierCode) const;
    void SetModifierHeld(int32_t joyId, uint32_t modifierCode, bool held);

    // The page record the group of joyId is on, or null (no lock: read by
    // the engine's filters under the engine lock).
    Page* PageFor(int32_t joyId) const;
    int PageEntries() const { return static_cast<int>(pageOf.size()); }
    // Whether the events reach this element on that page: a stick's axes on
    // a page that reads it as axes, its directions on one that reads it as a
    // pair; every other element always.
    bool ReadOn(const Page& page) const;
    // An operation of this element is on the stack: calls into it wait.
    bool Busy() const { return busy; }

    // Observation for tests and the engine's own filters.
    const PadState& GroupState(int32_t joyId) const { return *padStates[joyId + 1]; }
    // The functions bound on `page` as the group of joyId runs them.
    const FunctionList* BoundOn(int page, int32_t joyId = -1) const {
        if (page < 0 || page >= PageEntries() || joyId < -1 || joyId > 3) return nullptr;
        return &bound[static_cast<size_t>(page)].groups[OwnIndex(*padStates[joyId + 1])];
    }
    int32_t CycleTotalA(int page) const { return cycleTotalA[static_cast<size_t>(page)]; }
    int32_t CycleTotalB(int page) const { return cycleTotalB[static_cast<size_t>(page)]; }

    const TriggerCode code;

private:
    class Scope;  // marks the element busy for one operation
    struct Pass;  // one run of Evaluate
    struct Look;  // one function's visit within a Pass

    // Each pad state runs its own copy of a page's functions: two groups on
    // one page neither share timers nor end each other's output.
    struct PageBinding {
        FunctionList groups[kGroups];
    };

    // All of these run inside an open Scope.
    bool Ready(const PadState& s) const;
    // Whether other elements' functions on that page use this one as a
    // modifier button.
    bool HasDependents(int32_t page) const {
        return page >= 0 && page < static_cast<int32_t>(dependents.size()) &&
               !dependents[static_cast<size_t>(page)].empty();
    }
    void GrowPages(int page);
    void Press(int32_t joyId, PadState& s, int32_t value, bool& consumed);
    void Release(int32_t joyId, PadState& s, int32_t value, bool& consumed);
    void ForceRelease(int32_t joyId);
    void ForceReleaseState(PadState& s);
    bool CaptureAsModifier(int32_t joyId, bool isEvent, bool forced);
    void LayoutCycles(int page);
    void Evaluate(int32_t joyId, bool isEvent, bool forced);
    bool EvaluateOne(Pass& pass, BoundFunction& b);
    // The steps of EvaluateOne, in their order; each but Conditions and
    // Output returns whether the visit goes on.
    bool PressEdge(const Pass& pass, Look& look, BoundFunction& b);
    static bool Delay(const Pass& pass, BoundFunction& b);
    bool FirstLook(Pass& pass, Look& look, BoundFunction& b);
    static void Conditions(const Pass& pass, Look& look, const BoundFunction& b);
    bool OnReleaseEdge(Pass& pass, Look& look, BoundFunction& b);
    static bool WithoutRelease(const Pass& pass, Look& look, BoundFunction& b);
    void Output(const Pass& pass, const Look& look, BoundFunction& b);
    bool RunSpecial(int32_t joyId, const Function& f, BoundFunction& b, int& oldStep, int& newStep);
    void SendKeys(const Function& f, BoundFunction& b, int step, int32_t v);
    void SendMouse(const Function& f, BoundFunction& b, int step, int32_t v);
    PadState& StateOf(int32_t joyId) { return *padStates[joyId + 1]; }
    size_t OwnIndex(const PadState& s) const { return static_cast<size_t>(&s - ownPadStates); }
    FunctionList& ListOf(const PadState& s) { return bound[static_cast<size_t>(s.page)].groups[OwnIndex(s)]; }
    const FunctionList& ListOf(const PadState& s) const {
        return bound[static_cast<size_t>(s.page)].groups[OwnIndex(s)];
    }
    // A joystick ID whose group is this pad state: its press's source when
    // that still selects it.
    int32_t JoyOf(const PadState& s) const;

    // No lock of its own: the engine lock guards everything below.
    bool busy = false;  // an operation of this element is on the stack
    RunProfile* engine;
    std::vector<Page*> pageOf;
    std::vector<std::vector<ElementTrigger*>> dependents;
    std::vector<int32_t> cycleTotalA;
    std::vector<int32_t> cycleTotalB;
    std::vector<PageBinding> bound;
    PadState* padStates[kGroups];
    PadState ownPadStates[kGroups];
};
