#pragma once
#include <atomic>

#include "VJoyDriver.h"

// Moves every element of the first two virtual controllers (8 axes, 4 hats,
// 32 buttons) at full rate, in phases of different change rates, until
// `stop`; while `rest` is set it holds them all at rest.
void RunJoyThread(VJoyDriver& driver, std::atomic<bool>& rest, std::atomic<bool>& stop,
                  std::atomic<unsigned long>& changes);
