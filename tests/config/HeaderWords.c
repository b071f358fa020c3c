/* Host words built from the public header alone, compiled as C, as a host
 * written in C would build them. */
#include "orvane/OrvaneRun.h"

#include "HeaderWords.h"

uint32_t HeaderPairWord(int span, int diagonal, unsigned mode) { return ORV_PAIR_WORD(span, diagonal, mode); }
uint32_t HeaderHoldWord(unsigned first, unsigned second) { return ORV_HOLD_WORD(first, second); }
uint32_t HeaderThresholdWord(unsigned first, unsigned second) { return ORV_THRESHOLD_WORD(first, second); }
uint32_t HeaderPageTimingWord(unsigned delay, unsigned period) { return ORV_PAGE_TIMING_WORD(delay, period); }
uint32_t HeaderHat8WayWord(int on) { return ORV_HAT8WAY_WORD(on); }

uint32_t HeaderActionWord(const HeaderAction* a) {
    uint32_t w = ORV_ACTION_KIND(a->kind) | ORV_ACTION_MODE(a->mode) | ORV_ACTION_SPECIAL_STEP(a->specialStep) |
                 ORV_ACTION_SPECIAL(a->special) | ORV_ACTION_ACCELERATION(a->acceleration);
    if (a->hold1) w |= ORV_ACTION_HOLD1;
    if (a->hold2) w |= ORV_ACTION_HOLD2;
    if (a->threshold1) w |= ORV_ACTION_THRESHOLD1;
    if (a->threshold2) w |= ORV_ACTION_THRESHOLD2;
    if (a->modifier1) w |= ORV_ACTION_MODIFIER1;
    if (a->modifier2) w |= ORV_ACTION_MODIFIER2;
    if (a->cycle1) w |= ORV_ACTION_CYCLE_STEP1;
    if (a->cycle2) w |= ORV_ACTION_CYCLE_STEP2;
    if (a->stepSound) w |= ORV_ACTION_STEP_SOUND;
    if (a->specialSound) w |= ORV_ACTION_SPECIAL_SOUND;
    if (a->usePosition) w |= ORV_ACTION_USE_POSITION;
    return w;
}

uint32_t HeaderLinkWord(unsigned mod1, unsigned mod2, unsigned target, unsigned page) {
    return ORV_LINK_WORD(mod1, mod2, target, page);
}
uint32_t HeaderKeys(unsigned k0, unsigned k1, unsigned k2, unsigned k3) { return ORV_KEYS(k0, k1, k2, k3); }

uint32_t HeaderMouseBlock(int moveX, int moveY, int wheelH, int wheelV, unsigned buttons, int confine, int centre) {
    uint32_t w = ORV_MOUSE_BLOCK(moveX, moveY, wheelH, wheelV);
    if (buttons & 1u) w |= ORV_MOUSE_LEFT;
    if (buttons & 2u) w |= ORV_MOUSE_MIDDLE;
    if (buttons & 4u) w |= ORV_MOUSE_RIGHT;
    if (buttons & 8u) w |= ORV_MOUSE_EXTRA1;
    if (buttons & 16u) w |= ORV_MOUSE_EXTRA2;
    if (confine) w |= ORV_MOUSE_CONFINE;
    if (centre) w |= ORV_MOUSE_CENTRE;
    return w;
}

uint32_t HeaderPositionWord(int x, int y) { return ORV_POSITION_WORD(x, y); }
uint32_t HeaderNoPosition(void) { return ORV_NO_POSITION; }
uint32_t HeaderFunctionTiming(unsigned delay) { return ORV_FUNCTION_TIMING_WORD(delay); }
uint32_t HeaderTrigger(unsigned cls, unsigned sub) { return ORV_TRIGGER(cls, sub); }
uint32_t HeaderButton(unsigned n) { return ORV_BUTTON(n); }
uint32_t HeaderRemapButton(unsigned n) { return ORV_REMAP_BUTTON(n); }
uint32_t HeaderPovBits(int up, int down, int left, int right) {
    return (up ? ORV_POV_UP : 0u) | (down ? ORV_POV_DOWN : 0u) | (left ? ORV_POV_LEFT : 0u) |
           (right ? ORV_POV_RIGHT : 0u);
}
