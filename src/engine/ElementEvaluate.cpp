// The function state machine: per press, update, release, modifier change
// and tick, which bound functions are active, which step each outputs and
// when that output starts and stops.
#include <cstdlib>

#include "engine/ElementTrigger.h"
#include "engine/RunProfile.h"

namespace {

// The select bits of one function as the state machine reads them.
struct Flags {
    bool h1, h2, t1, t2, m1, m2, holdGroup, pc1, pc2, hc1, hc2, onRelease, latchMode;
    explicit Flags(const ActionFields& a) {
        h1 = (a.holdSelect & SelectFirst) != 0;
        h2 = (a.holdSelect & SelectSecond) != 0;
        t1 = (a.thresholdSelect & SelectFirst) != 0;
        t2 = (a.thresholdSelect & SelectSecond) != 0;
        m1 = (a.modifierSelect & SelectFirst) != 0;
        m2 = (a.modifierSelect & SelectSecond) != 0;
        holdGroup = h1 || h2;
        pc1 = !holdGroup && (a.cycleSelect & SelectFirst);
        pc2 = !holdGroup && (a.cycleSelect & SelectSecond);
        hc1 = holdGroup && (a.cycleSelect & SelectFirst);
        hc2 = holdGroup && (a.cycleSelect & SelectSecond);
        onRelease = a.outputMode == ModeOnRelease || a.outputMode == ModeLatchOnRelease;
        latchMode = a.outputMode == ModeLatch || a.outputMode == ModeLatchToggle || a.outputMode == ModeLatchOnRelease;
    }
};

// Remainder with the sign of the dividend, 0 for an empty cycle.
int32_t CyclePos(int32_t position, int32_t total) { return total ? position % total : 0; }

bool Inside(int32_t pos, int16_t first, int16_t last) { return pos >= first && pos <= last; }

constexpr int kMaxReruns = 2;
constexpr int kMaxRestarts = 2;

}  // namespace

// What one Evaluate shares among the functions it visits.
struct ElementTrigger::Pass {
    int32_t joyId;
    bool isEvent, forced;
    PadState& s;
    int p;
    bool restart;        // the hold cycle wrapped: visit its functions again
    bool restarting;     // this is that second visit
    bool cycleAdvanced;  // the press cycle moved on in this evaluation
};

void ElementTrigger::Evaluate(int32_t joyId, bool isEvent, bool forced) {
    if (CaptureAsModifier(joyId, isEvent, forced)) return;
    PadState& s = StateOf(joyId);
    if (!Ready(s)) return;
    const bool wasActive = s.active != 0;
    const int p = s.page;
    // A light change may have shortened the press cycle below its position.
    const int32_t totalA = cycleTotalA[static_cast<size_t>(p)];
    if (isEvent && s.pressEdge && (s.cycleA < 0 || s.cycleA >= totalA)) s.cycleA = 0;
    FunctionList& list = ListOf(s);
    Pass pass{joyId, isEvent, forced, s, p, false, false, false};
    bool anyActive = false;
    int passes = 0;
    do {
        pass.restarting = pass.restart;
        pass.restart = false;
        for (size_t i = 0; i < list.size(); ++i) {
            BoundFunction& b = *list[i];
            // A wrapped hold cycle hands the press to the function now due;
            // the others have had this press already.
            const bool due = !pass.restarting || (!b.active && b.cycleBFirst >= 0);
            // A rerun marker asks for one more pass of the same function.
            for (int r = 0; due && r <= kMaxReruns; ++r)
                if (!EvaluateOne(pass, b)) break;
            anyActive = anyActive || b.active;
        }
    } while (pass.restart && ++passes < kMaxRestarts);
    s.active = anyActive ? 1 : 0;
    // The press belongs to the joystick that made it: a modifier or a tick
    // evaluated for another joystick of the group does not take it over.
    if (!anyActive) s.source = -1;
    else if (!wasActive || s.source < -1 || s.source > 3) s.source = joyId;
}

// One function's visit within a pass: what the steps read and what they
// decide for the ones after them. Each step returns whether the visit goes
// on; a visit that stops asks for no rerun.
struct ElementTrigger::Look {
    Look(const Function& fn, const Page& pg, int32_t totalBIn, int32_t cycleB)
        : f(fn), page(pg), fl(fn.fields), pc(fl.pc1 || fl.pc2), hc(fl.hc1 || fl.hc2), totalB(totalBIn),
          posB(CyclePos(cycleB, totalBIn)), onRelease(fl.onRelease) {}

    const Function& f;
    const Page& page;
    const Flags fl;
    const bool pc;  // the function joins the press cycle
    const bool hc;  // the function joins the hold cycle
    const int32_t totalB;
    const int32_t posB;  // the hold cycle's position when the visit began
    bool rePress = false;
    bool justStarted = false;
    bool rerun = false;
    bool onRelease;
    // The seven conditions, as far as the rules below need them.
    bool hold1ok = true, hold2ok = true, cycA1ok = true, cycA2ok = true;
    bool sel1 = false, sel2 = false, cond1 = false, cond2 = false;
    // The step this visit decides; unchanged unless a rule moves it.
    int newStep = -1;
};

namespace {

void ClearTiming(BoundFunction& b) {
    b.holdTiming1 = 0;
    b.holdTiming2 = 0;
    b.delayTiming = 0;
}

// The output keeps running after the release: the latch holds it.
void Latch(BoundFunction& b) {
    b.latched = 1;
    b.unlatchPending = 0;
}

}  // namespace

bool ElementTrigger::EvaluateOne(Pass& pass, BoundFunction& b) {
    const Function& f = *b.function;
    if (f.fields.kind == 0) return false;
    Look look(f, *pageOf[static_cast<size_t>(pass.p)], cycleTotalB[static_cast<size_t>(pass.p)], pass.s.cycleB);
    if (!PressEdge(pass, look, b)) return false;
    if (!Delay(pass, b) || !b.active) return false;
    if (!FirstLook(pass, look, b)) return false;
    Conditions(pass, look, b);
    look.newStep = b.step;
    if (pass.isEvent && pass.s.releaseEdge) {
        if (!OnReleaseEdge(pass, look, b)) return false;
    } else if (!WithoutRelease(pass, look, b)) {
        return false;
    }
    Output(pass, look, b);
    return look.rerun;
}

// The steps are inline: they run for every function an event visits, and
// as calls they cost the hot path more than the one routine they came from.

// Press edge and cycle gating.
inline bool ElementTrigger::PressEdge(const Pass& pass, Look& look, BoundFunction& b) {
    if (!pass.isEvent || !pass.s.pressEdge) return true;
    const Function& f = look.f;
    // A latch whose output was taken away (the output gives up its actions
    // when preview turns on or off) is over: this press starts the function
    // afresh instead of ending a latch nothing shows.
    if (b.active && b.latched && b.outputStep != -1 && b.specialStep == -1 &&
        (f.fields.kind == KindKeys || f.fields.kind == KindMouse) && !engine->Host().HasAction(&b)) {
        b.active = 0;
        b.latched = 0;
        b.unlatchPending = 0;
        b.source = -1;
    }
    if (b.active) {
        look.rePress = b.started != 0;
        return true;
    }
    bool inRun = false;
    if (look.pc) {
        if (!Inside(pass.s.cycleA, b.cycleAFirst, b.cycleALast)) return false;
    } else if (look.hc) {
        if (!Inside(look.posB, b.cycleBFirst, b.cycleBLast)) return false;
        inRun = pass.s.cycleB != 0;
    }
    if (f.delayMs != 0 && !inRun) {
        b.delayTiming = 1;
        b.holdElapsed = 0;
        b.delayElapsed = 0;
        b.delayPending = 1;
    } else {
        b.delayPending = 0;
    }
    b.source = pass.joyId;
    b.active = 1;
    engine->NoteActivated();
    b.started = 0;
    b.outputStep = -1;
    b.step = -1;
    return true;
}
// Delay: the function waits for it to pass, or ends with a release inside it.
inline bool ElementTrigger::Delay(const Pass& pass, BoundFunction& b) {
    if (!b.delayPending) return true;
    if (b.delayElapsed > b.function->delayMs) {
        b.delayPending = 0;
        b.delayTiming = 0;
        b.holdElapsed = 0;
        return true;
    }
    if (pass.isEvent && pass.s.releaseEdge) {
        // The trigger ended during the delay.
        b.delayPending = 0;
        b.active = 0;
        b.delayTiming = 0;
        b.holdElapsed = 0;
    }
    return false;
}

// First look after triggering, or a re-press.
inline bool ElementTrigger::FirstLook(Pass& pass, Look& look, BoundFunction& b) {
    const Function& f = look.f;
    PadState& s = pass.s;
    if (!b.started) {
        b.outputStep = -1;
        if (look.pc) {
            b.cycleAStep = static_cast<int16_t>(s.cycleA - b.cycleAFirst);
            // With only parameter 3 joining the cycle, its second position
            // is parameter 3.
            b.step = look.fl.pc2 && !look.fl.pc1 && b.cycleAStep == 1 ? 2 : b.cycleAStep;
            look.justStarted = true;
        } else if (look.hc) {
            b.step = -1;
            b.cycleBStep = static_cast<int16_t>(look.posB - b.cycleBFirst);
            if (f.fields.stepSound) engine->Host().PlayProfileSound(kCycleSound);
        } else {
            b.step = -1;
        }
        b.started = 1;
        b.holdElapsed = 0;
        return true;
    }
    if (!look.rePress) return true;
    if (b.latched) {
        b.unlatchPending = 1;
    } else if (look.hc) {
        ++s.cycleB;
        ++b.cycleBStep;
        const int32_t pos = CyclePos(s.cycleB, look.totalB);
        if (Inside(pos, b.cycleBFirst, b.cycleBLast)) {
            if (pos == 0) b.cycleBStep = 0;
            if (f.fields.stepSound) engine->Host().PlayProfileSound(kCycleSound);
        } else {
            // The next function of the hold cycle takes over.
            b.cycleBStep = 0;
            b.started = 0;
            b.delayPending = 0;
            b.active = 0;
            b.source = -1;
            if (pos == 0) pass.restart = true;
            return false;
        }
    }
    return true;
}

// The seven conditions.
inline void ElementTrigger::Conditions(const Pass& pass, Look& look, const BoundFunction& b) {
    const Flags& fl = look.fl;
    const Page& page = look.page;
    const int32_t v = std::abs(pass.s.value);
    look.hold1ok = fl.h1 ? (b.holdTiming1 && b.holdElapsed >= page.holdTime1) : true;
    look.hold2ok = fl.h2 ? (b.holdTiming2 && b.holdElapsed >= page.holdTime2) : look.hold1ok;
    const bool mod1ok = fl.m1 ? b.modifier1Held != 0 : true;
    const bool mod2ok = fl.m2 ? b.modifier2Held != 0 : mod1ok;
    const bool thr1ok = fl.t1 ? v >= page.threshold1 : true;
    const bool thr2ok = fl.t2 ? v >= page.threshold2 : thr1ok;
    look.cycA1ok = fl.pc1 ? b.cycleAStep == 1 : true;
    look.cycA2ok = fl.pc2 ? b.cycleAStep == (fl.pc1 ? 2 : 1) : look.cycA1ok;
    const bool cycB1ok = fl.hc1 ? b.cycleBStep == 1 : true;
    const bool cycB2ok = fl.hc2 ? b.cycleBStep == (fl.hc1 ? 2 : 1) : cycB1ok;
    look.sel1 = fl.h1 || fl.h2 || fl.m1 || fl.t1 || fl.pc1 || fl.hc1;
    look.sel2 = fl.h2 || fl.m2 || fl.t2 || fl.pc2 || fl.hc2;
    look.cond1 = look.sel1 && mod1ok && thr1ok && look.cycA1ok && cycB1ok;
    look.cond2 = look.sel2 && mod2ok && thr2ok && look.cycA2ok && cycB2ok;
}

// The release edge of an event.
inline bool ElementTrigger::OnReleaseEdge(Pass& pass, Look& look, BoundFunction& b) {
    const Flags& fl = look.fl;
    PadState& s = pass.s;
    if (pass.forced) {
        look.newStep = -1;
        b.holdTiming1 = 0;
        b.holdTiming2 = 0;
        // Nothing was sent (a step held back by on-release counts as
        // nothing): a forced release still ends the function.
        if (b.outputStep == -1) {
            b.active = 0;
            b.latched = 0;
            b.unlatchPending = 0;
            b.source = -1;
            b.delayTiming = 0;
            return false;
        }
    } else if (b.unlatchPending) {
        b.unlatchPending = 0;
        b.latched = 0;
        look.newStep = -1;
        b.holdTiming1 = 0;
        b.holdTiming2 = 0;
    } else if (!fl.holdGroup) {
        if (look.onRelease && b.outputStep == -1) {
            look.onRelease = false;
            look.rerun = true;
        } else {
            // Only a function of the press cycle moves it, and once per
            // press, whatever else shares the element.
            if (look.pc && !pass.cycleAdvanced &&
                (b.step == 0 || (look.sel1 && look.cycA1ok) || (look.sel2 && look.cycA2ok))) {
                pass.cycleAdvanced = true;
                ++s.cycleA;
                if (s.cycleA > b.cycleALast) {
                    b.cycleAStep = 0;
                    if (s.cycleA >= cycleTotalA[static_cast<size_t>(pass.p)]) s.cycleA = 0;
                }
            }
            if (fl.latchMode) {
                if (!b.latched) {
                    Latch(b);
                    return false;
                }
            } else {
                look.newStep = -1;
                ClearTiming(b);
            }
        }
    } else {
        if (!look.hold1ok && !look.hold2ok) {
            b.holdElapsed = 0;
        } else if (look.onRelease && b.outputStep == -1) {
            look.onRelease = false;
            look.rerun = true;
        } else {
            b.holdElapsed = 0;
            b.cycleBStep = 0;
            s.cycleB = 0;
            if (!fl.latchMode) {
                look.newStep = -1;
                ClearTiming(b);
            } else if (!b.latched) {
                Latch(b);
                return false;
            }
        }
    }
    return true;
}

// No release edge: a press, an update, a modifier change or a tick.
inline bool ElementTrigger::WithoutRelease(const Pass& pass, Look& look, BoundFunction& b) {
    const Flags& fl = look.fl;
    PadState& s = pass.s;
    if (look.justStarted || b.latched) {
        // The first step of a cycle is already chosen; a latch keeps its step.
    } else if (!fl.holdGroup) {
        b.holdTiming1 = fl.h1 && (look.cond1 || (!fl.h2 && look.cond2));
        b.holdTiming2 = fl.h2 && look.cond2;
        look.newStep = (look.cond2 && look.hold2ok) ? 2 : (look.cond1 && look.hold1ok) ? 1 : 0;
        if (!look.cond1 && !look.cond2 && look.hold1ok && look.hold2ok) b.holdElapsed = 0;
    } else if (b.step == -1) {
        b.holdTiming1 = fl.h1;
        b.holdTiming2 = fl.h2;
        if (look.cond2 && look.hold2ok) look.newStep = 2;
        else if (look.cond1 && look.hold1ok) look.newStep = 1;
        else if (look.hold1ok || look.hold2ok) look.newStep = 0;
        if (look.newStep != -1 && s.releaseEdge) {
            // Reached on a tick after the release: start and stop at once.
            look.onRelease = false;
            look.rerun = true;
        }
    } else if (s.releaseEdge) {
        b.holdElapsed = 0;
        b.cycleBStep = 0;
        s.cycleB = 0;
        ClearTiming(b);
        if (!fl.latchMode) {
            look.newStep = -1;
        } else if (!b.latched) {
            Latch(b);
            return false;
        }
    }
    return true;
}

// Output: the decided step starts, stops or refreshes what the function sends.
inline void ElementTrigger::Output(const Pass& pass, const Look& look, BoundFunction& b) {
    const Function& f = look.f;
    const PadState& s = pass.s;
    const uint32_t kind = f.fields.kind;
    if (look.newStep == b.step && b.outputStep != -1) {
        // The running output stays; a new value refreshes it.
        if (!look.onRelease && b.lastValue != s.value) {
            if (kind == KindKeys) {
                int st = b.step;
                if (b.specialStep != -1) {
                    int old = st;
                    RunSpecial(pass.joyId, f, b, old, st);
                }
                // A step whose special action runs produces no keys.
                if (!(b.specialStep != -1 && b.specialStep == st && f.fields.special != SpecialNone))
                    SendKeys(f, b, st, s.value);
            } else if (kind == KindMouse) {
                SendMouse(f, b, b.step, s.value);
            }
            b.lastValue = s.value;
        }
        return;
    }
    const bool stepChanged = look.newStep != b.step;
    b.step = static_cast<int16_t>(look.newStep);
    if (b.step == -1 && b.outputStep == -1) return;
    const bool heldBack = look.onRelease && b.outputStep == -1;
    int sent = b.step;
    if (!heldBack) {
        if (kind == KindMouse) {
            SendMouse(f, b, b.step, s.value);
        } else if (kind == KindKeys) {
            int old = b.outputStep;
            int n = b.step;
            RunSpecial(pass.joyId, f, b, old, n);
            SendKeys(f, b, n, s.value);
            sent = n;
        }
    }
    // A held-back step is re-decided on every tick: its sound plays once.
    if (sent != -1 && f.fields.stepSound && (!heldBack || stepChanged)) engine->Host().PlayProfileSound(kStepSound);

    // Bookkeeping.
    if (b.step == -1) {
        if (b.outputStep != -1) {
            // Finished: nothing of a latch outlives it (a forced release may
            // end it between the press and the release that would unlatch).
            b.active = 0;
            b.latched = 0;
            b.unlatchPending = 0;
            b.source = -1;
            b.lastValue = 0;
        }
    } else {
        if (!heldBack) b.outputStep = b.step;
        b.lastValue = s.value;
    }
}
