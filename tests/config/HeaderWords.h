/* Words built by HeaderWords.c; shared by C and C++. */
#ifndef ORVANE_TEST_HEADER_WORDS_H
#define ORVANE_TEST_HEADER_WORDS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HeaderAction {
    unsigned kind, mode, specialStep, special, acceleration;
    int hold1, hold2, threshold1, threshold2, modifier1, modifier2, cycle1, cycle2;
    int stepSound, specialSound, usePosition;
} HeaderAction;

uint32_t HeaderPairWord(int span, int diagonal, unsigned mode);
uint32_t HeaderHoldWord(unsigned first, unsigned second);
uint32_t HeaderThresholdWord(unsigned first, unsigned second);
uint32_t HeaderPageTimingWord(unsigned delay, unsigned period);
uint32_t HeaderHat8WayWord(int on);
uint32_t HeaderActionWord(const HeaderAction* a);
uint32_t HeaderLinkWord(unsigned mod1, unsigned mod2, unsigned target, unsigned page);
uint32_t HeaderKeys(unsigned k0, unsigned k1, unsigned k2, unsigned k3);
uint32_t HeaderMouseBlock(int moveX, int moveY, int wheelH, int wheelV, unsigned buttons, int confine, int centre);
uint32_t HeaderPositionWord(int x, int y);
uint32_t HeaderNoPosition(void);
uint32_t HeaderFunctionTiming(unsigned delay);
uint32_t HeaderTrigger(unsigned cls, unsigned sub);
uint32_t HeaderButton(unsigned n);
uint32_t HeaderRemapButton(unsigned n);
uint32_t HeaderPovBits(int up, int down, int left, int right);

#ifdef __cplusplus
}
#endif
#endif
