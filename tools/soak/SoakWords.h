#pragma once
// Random words for the configuration calls: trigger codes of every element
// kind, actions of every output mode, keys a window takes without side
// effects (no Alt, no Windows key, no Escape, no F10).
#include <cstdint>

#include "SoakState.h"

inline int32_t RandomTrigger(Dice& d) {
    static const uint32_t axes[] = {ORV_CLASS_X,  ORV_CLASS_Y,  ORV_CLASS_Z,       ORV_CLASS_RX,
                                    ORV_CLASS_RY, ORV_CLASS_RZ, ORV_CLASS_SLIDER0, ORV_CLASS_SLIDER1};
    static const uint32_t directions[] = {ORV_CLASS_PAIR0, ORV_CLASS_PAIR1, ORV_CLASS_HAT0,
                                          ORV_CLASS_HAT1,  ORV_CLASS_HAT2,  ORV_CLASS_HAT3};
    switch (d.Below(3)) {
    case 0: return static_cast<int32_t>(ORV_BUTTON(d.Between(1, 24)));
    case 1: return static_cast<int32_t>(ORV_TRIGGER(axes[d.Below(8)], d.Between(1, 2)));
    default: return static_cast<int32_t>(ORV_TRIGGER(directions[d.Below(6)], d.Between(3, 10)));
    }
}

inline uint8_t RandomKey(Dice& d) {
    static const uint8_t keys[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',
                                   'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X',
                                   'Y', 'Z', '1', '2', '3', '4', VK_SHIFT, VK_CONTROL, VK_SPACE,
                                   VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME};
    return keys[d.Below(static_cast<int>(sizeof keys))];
}

inline int32_t RandomKeys(Dice& d) {
    uint8_t k[4] = {};
    int n = d.Between(1, 4);
    for (int i = 0; i < n; ++i) k[i] = RandomKey(d);
    return static_cast<int32_t>(ORV_KEYS(k[0], k[1], k[2], k[3]));
}

// A mouse block without pointer movement, so the pointer stays over the
// target window and every button's up lands where its down did.
inline int32_t RandomMouse(Dice& d) {
    uint32_t buttons = (d.Bits() & 0x1Fu) << 24;
    int wheel = d.Chance(30) ? d.Between(-4, 4) : 0;
    return static_cast<int32_t>(ORV_MOUSE_BLOCK(0, 0, 0, wheel) | buttons);
}

struct RandomFunction {
    int32_t action, links, p1, p2, p3;
};

inline RandomFunction MakeFunction(Dice& d, int pageCount) {
    bool mouse = d.Chance(15);
    uint32_t action = ORV_ACTION_KIND(mouse ? ORV_KIND_MOUSE : ORV_KIND_KEYS) | ORV_ACTION_MODE(d.Below(10));
    if (d.Chance(20)) action |= ORV_ACTION_HOLD1;
    if (d.Chance(10)) action |= ORV_ACTION_THRESHOLD2;
    uint32_t mod1 = 0, pressButton = 0, page = 0;
    if (d.Chance(15)) {
        action |= ORV_ACTION_MODIFIER1;
        mod1 = static_cast<uint32_t>(d.Between(1, 24));
    }
    if (d.Chance(15)) action |= ORV_ACTION_CYCLE_STEP1 | ORV_ACTION_CYCLE_STEP2;
    if (d.Chance(15)) {
        // Pressing another button, or switching page while the step lasts.
        bool toPage = d.Chance(50);
        action |= ORV_ACTION_SPECIAL_STEP(d.Between(1, 3)) |
                  ORV_ACTION_SPECIAL(toPage ? ORV_SPECIAL_PAGE : ORV_SPECIAL_PRESS);
        pressButton = static_cast<uint32_t>(d.Between(1, 24));
        page = static_cast<uint32_t>(d.Below(pageCount));
    }
    if (d.Chance(5)) action = 0;  // inert
    auto param = [&] { return mouse ? RandomMouse(d) : RandomKeys(d); };
    return {static_cast<int32_t>(action), static_cast<int32_t>(ORV_LINK_WORD(mod1, 0, pressButton, page)), param(),
            param(), param()};
}

inline int32_t RandomPairWord(Dice& d) {
    static const uint32_t modes[] = {ORV_PAIR_MODE_OFF, ORV_PAIR_MODE_SECTOR, ORV_PAIR_MODE_DIAGONAL,
                                     ORV_PAIR_MODE_SECTOR_WIDE};
    return static_cast<int32_t>(ORV_PAIR_WORD(d.Between(45, 120), d.Between(0, 45), modes[d.Below(4)]));
}

struct RandomPage {
    int32_t pad, pair0, pair1, hat8, hold, threshold, timing;
};

inline RandomPage MakePage(Dice& d) {
    return {d.Chance(70) ? -1 : d.Between(0, 1),
            RandomPairWord(d),
            RandomPairWord(d),
            static_cast<int32_t>(ORV_HAT8WAY_WORD(d.Chance(50))),
            static_cast<int32_t>(ORV_HOLD_WORD(d.Between(0, 400), d.Between(0, 800))),
            static_cast<int32_t>(ORV_THRESHOLD_WORD(d.Between(0, 100), d.Between(0, 100))),
            static_cast<int32_t>(ORV_PAGE_TIMING_WORD(d.Between(0, 300), d.Between(10, 300)))};
}
