// What a function's step does: its key or mouse action, its special action
// (press another element, switch the page, launch a program), and the cycle
// layout that tells each cycling function its stretch of positions.
#include <cstdlib>

#include "engine/ElementTrigger.h"
#include "engine/RunProfile.h"

namespace {

// Whether step k (0..2) is the one that carries f's special action.
bool SpecialOn(const Function& f, int k) {
    const uint32_t s = f.fields.specialStep;
    return (s == 1 && k == 0) || (s == 2 && k == 1) || (s == 3 && k == 2);
}

bool Repeat(const Function& f) { return f.fields.outputMode == ModeRepeat; }
bool Toggle(const Function& f) {
    return f.fields.outputMode == ModeToggle || f.fields.outputMode == ModeLatchToggle;
}
bool Tap(const Function& f) { return f.fields.outputMode == ModeTap; }
int32_t Duty(const Function& f, int32_t v) { return f.fields.outputMode == ModeDuty ? std::abs(v) : -1; }
bool DelayedStop(const Function& f) { return f.fields.outputMode == ModeDelayedStop; }
int32_t Sign(int32_t n) { return n > 0 ? 1 : n < 0 ? -1 : 0; }

}  // namespace

void ElementTrigger::LayoutCycles(int page) {
    int32_t totalA = 0, totalB = 0;
    PageBinding& binding = bound[static_cast<size_t>(page)];
    for (size_t i = 0; i < binding.groups[0].size(); ++i) {
        const Function& f = *binding.groups[0][i]->function;
        const bool special = f.fields.special != SpecialNone;
        bool has[3];
        for (int k = 0; k < 3; ++k) has[k] = f.params[k] != 0 || (special && SpecialOn(f, k));
        int n = 0;
        switch (f.fields.cycleSelect) {
            case SelectFirst: n = has[1] ? 2 : has[0] ? 1 : 0; break;
            case SelectSecond: n = has[2] ? 2 : has[0] ? 1 : 0; break;
            case SelectFirst | SelectSecond: n = has[2] ? 3 : has[1] ? 2 : has[0] ? 1 : 0; break;
            default: n = 0; break;
        }
        int16_t aFirst = -1, aLast = -1, bFirst = -1, bLast = -1;
        if (n > 0 && f.fields.holdSelect != 0) {
            bFirst = static_cast<int16_t>(totalB);
            bLast = static_cast<int16_t>(totalB + n - 1);
            totalB += n;
        } else if (n > 0) {
            aFirst = static_cast<int16_t>(totalA);
            aLast = static_cast<int16_t>(totalA + n - 1);
            totalA += n;
        }
        for (FunctionList& list : binding.groups) {
            BoundFunction& b = *list[i];
            b.cycleAFirst = aFirst;
            b.cycleALast = aLast;
            b.cycleBFirst = bFirst;
            b.cycleBLast = bLast;
        }
    }
    cycleTotalA[static_cast<size_t>(page)] = totalA;
    cycleTotalB[static_cast<size_t>(page)] = totalB;
}

bool ElementTrigger::RunSpecial(int32_t joyId, const Function& f, BoundFunction& b, int& oldStep, int& newStep) {
    PadState& s = StateOf(joyId);
    EngineHost& host = engine->Host();
    const uint32_t special = f.fields.special;
    if (b.specialStep == -1) {
        if (oldStep == newStep || !SpecialOn(f, newStep)) return false;
        if (f.fields.specialSound) host.PlayProfileSound(kSpecialSound);
        switch (special) {
            case SpecialPress:
                if (f.link.targetCode != TriggerButtonField(code)) {
                    b.specialStep = static_cast<int16_t>(newStep);
                    b.specialJoy = joyId;
                    newStep = -1;
                    engine->PressElement(joyId, f.link.targetCode, kButtonPressed, s.value);
                    return true;
                }
                break;
            case SpecialPage: {
                const int32_t target = f.link.targetPage;
                if (target != s.page && target >= 0 && target < PageEntries()) {
                    b.specialStep = static_cast<int16_t>(newStep);
                    b.specialJoy = joyId;
                    newStep = -1;
                    b.pageBeforeSwitch = s.page;
                    ++s.pageSwitched;
                    engine->SwitchPage(joyId, target, this);
                    return true;
                }
                break;
            }
            case SpecialLaunch:
                if (f.launchCode != 0 && host.LaunchProgram(f.launchCode)) {
                    b.specialStep = static_cast<int16_t>(newStep);
                    b.specialJoy = joyId;
                    newStep = -1;
                    return true;
                }
                break;
            default: break;
        }
        b.specialStep = -1;
        return false;
    }
    if (oldStep == b.specialStep && newStep != oldStep) {
        // The step that fired is being left.
        if (!SpecialOn(f, oldStep)) return false;
        if (f.fields.specialSound) host.PlayProfileSound(kSpecialSound);
        bool done = true;
        const int32_t back = b.pageBeforeSwitch;
        // Ended for the joystick it was made for: another joystick of the
        // group (a modifier it pressed) may be the one evaluating now.
        const int32_t joy = b.specialJoy;
        b.pageBeforeSwitch = -1;
        b.specialStep = -1;
        b.specialJoy = -1;
        switch (special) {
            case SpecialPress: engine->PressElement(joy, f.link.targetCode, kButtonReleased, s.value); break;
            case SpecialPage:
                if (s.pageSwitched) --s.pageSwitched;
                engine->SwitchPage(joy, back, this);
                break;
            case SpecialLaunch: break;
            default: done = false; break;
        }
        return done;
    }
    if (oldStep == newStep && special == SpecialPress)
        engine->PressElement(b.specialJoy, f.link.targetCode, kButtonHeld, s.value);
    return false;
}

void ElementTrigger::SendKeys(const Function& f, BoundFunction& b, int step, int32_t v) {
    EngineHost& host = engine->Host();
    if (step < 0 || step > 2) {
        host.StopAction(&b, DelayedStop(f));
        return;
    }
    const Page& page = *f.page;
    host.PlayKeys(&b, f.keySets[step].keys, Repeat(f), Toggle(f), Tap(f), Duty(f, v), page.outputDelay,
                  page.outputPeriod);
}

void ElementTrigger::SendMouse(const Function& f, BoundFunction& b, int step, int32_t v) {
    EngineHost& host = engine->Host();
    if (step < 0 || step > 2) {
        host.StopAction(&b, DelayedStop(f));
        return;
    }
    const MouseBlock& m = f.mouseBlocks[step];
    const int32_t av = std::abs(v);
    const int32_t acceleration = static_cast<int32_t>(f.fields.acceleration);
    // Faster than linear with the acceleration: |v| + (a - 1) v^2 / 1000.
    const int32_t speed = av + ((acceleration - 1) * v * v) / 1000;
    const bool moves = m.moveX != 0 || m.moveY != 0;
    const bool confine = moves && m.confine;
    const bool centre = confine && m.centre;
    const int32_t speedX = centre ? Sign(m.moveX) * av : speed * m.moveX;
    const int32_t speedY = centre ? Sign(m.moveY) * av : speed * m.moveY;
    bool buttons[5];
    for (int i = 0; i < 5; ++i) buttons[i] = (m.mouseButtons >> i) & 1u;
    const int32_t absX = f.fields.usePosition ? f.positionX : -1;
    const int32_t absY = f.fields.usePosition ? f.positionY : -1;
    const Page& page = *f.page;
    host.PlayMouse(&b, speedX, speedY, buttons, absX, absY, speed * m.wheelH, speed * m.wheelV, Repeat(f),
                   Toggle(f), Tap(f), Duty(f, v), confine, centre, page.outputDelay, page.outputPeriod);
}
