#pragma once
// What the native fuzz checks share: the random source and the failure
// report. A failed check prints the case and ends the run at once, so the
// seed and round it names reproduce it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

using FuzzRng = std::mt19937_64;

inline uint32_t RandomWord(FuzzRng& rng) {
    // Mostly uniform words, sometimes all-zero, all-ones or one bit, where
    // field boundaries show.
    switch (rng() % 8) {
    case 0: return 0;
    case 1: return 0xFFFFFFFFu;
    case 2: return 1u << (rng() % 32);
    case 3: return ~(1u << (rng() % 32));
    default: return static_cast<uint32_t>(rng());
    }
}

// The round being run, for the failure report.
inline unsigned long long g_fuzzRound = 0;

[[noreturn]] inline void FuzzFail(const char* check, const char* what, unsigned long long detail) {
    std::fprintf(stderr, "FAILED in round %llu, %s: %s (0x%llx)\n", g_fuzzRound, check, what, detail);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_EXPECT(cond, check, detail) \
    do {                                 \
        if (!(cond)) FuzzFail(check, #cond, static_cast<unsigned long long>(detail)); \
    } while (0)

// One round of each family; every round draws its own cases.
void FuzzPeProbeRound(FuzzRng& rng);
void FuzzHostWordsRound(FuzzRng& rng);
void FuzzTriggerCodesRound(FuzzRng& rng);
void FuzzNormaliseRound(FuzzRng& rng);
void FuzzConfigStoreRound(FuzzRng& rng);
