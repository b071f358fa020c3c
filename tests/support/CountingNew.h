#pragma once
#include <atomic>

// Counts the allocations of the whole test program while `g_counting` is
// set; CountingNew.cpp replaces the global operator new of the program that
// links it.
extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;
