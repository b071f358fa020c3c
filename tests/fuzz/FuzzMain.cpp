// Native fuzz run of the engine's Windows-free parts: the decoders, the poll
// arithmetic and the configuration store: random and mutated
// inputs for a bounded time, invariants checked per case, the sanitizers
// catching the rest.
//   orvane_fuzz [--seconds N] [--seed S]
// ORVANE_FUZZ_SECONDS and ORVANE_FUZZ_SEED give the defaults.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "FuzzCheck.h"

namespace {
unsigned long long Number(const char* text, const char* what) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (!text[0] || *end) {
        std::fprintf(stderr, "bad %s: %s\n", what, text);
        std::exit(2);
    }
    return v;
}
}  // namespace

int main(int argc, char** argv) {
    double seconds = 20;
    unsigned long long seed = std::random_device{}();
    seed = seed << 32 ^ std::random_device{}();
    if (const char* s = std::getenv("ORVANE_FUZZ_SECONDS")) seconds = static_cast<double>(Number(s, "seconds"));
    if (const char* s = std::getenv("ORVANE_FUZZ_SEED")) seed = Number(s, "seed");
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = static_cast<double>(Number(argv[++i], "seconds"));
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = Number(argv[++i], "seed");
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--seed S]\n", argv[0]);
            return 2;
        }
    }
    // Printed first, so a failing run can be repeated exactly.
    std::printf("seed 0x%llx, %.0f s\n", seed, seconds);
    std::fflush(stdout);

    FuzzRng rng(seed);
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        for (int i = 0; i < 256; ++i, ++g_fuzzRound) {
            FuzzPeProbeRound(rng);
            FuzzHostWordsRound(rng);
            FuzzTriggerCodesRound(rng);
            FuzzNormaliseRound(rng);
            FuzzConfigStoreRound(rng);
        }
    } while (Clock::now() < until);
    std::printf("fuzz ok: %llu rounds\n", g_fuzzRound);
    return 0;
}
