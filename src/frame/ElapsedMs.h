#pragma once
#include <cstdint>

// Milliseconds from `then` to `now`, two timeGetTime readings. Across a wrap
// of the 32-bit counter the difference is taken one less.
inline uint32_t ElapsedMs(uint32_t now, uint32_t then) {
    uint32_t diff = now - then;
    return now < then ? diff - 1 : diff;
}
