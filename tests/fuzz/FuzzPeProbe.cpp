// The executable probe's header test on random and mutated images, each in
// a heap block of exactly its size so a read past the end is a sanitizer
// error. Checked: the answer follows the documented rule, isX64 is written
// only on success, and no byte outside the three examined fields matters.
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "watch/PeProbe.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr size_t kOffsetAt = 60;

uint32_t Get32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        if (at + i < b.size()) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    for (int i = 0; i < 2; ++i)
        if (at + i < b.size()) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The documented rule, written from the layout rather than the code:
// 0 none, 1 x86, 2 x64.
int Expected(const Bytes& b) {
    if (b.size() < kOffsetAt + 4 || b[0] != 'M' || b[1] != 'Z') return 0;
    const uint64_t machineAt = uint64_t{Get32(b, kOffsetAt)} + 4;
    if (machineAt + 2 > b.size()) return 0;
    const unsigned machine = b[machineAt] | b[machineAt + 1] << 8;
    return machine == 0x014C ? 1 : machine == 0x8664 ? 2 : 0;
}

// Runs the probe on an exact-size copy; `before` is what isX64 holds first.
int Probe(const Bytes& b, bool before) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[b.size()]);
    if (!b.empty()) std::memcpy(block.get(), b.data(), b.size());
    bool x64 = before;
    const bool ok = ProbePeImage(block.get(), b.size(), &x64);
    if (!ok) {
        FUZZ_EXPECT(x64 == before, "pe: isX64 untouched on failure", b.size());
        return 0;
    }
    return x64 ? 2 : 1;
}

uint32_t InterestingOffset(FuzzRng& rng, size_t size) {
    const uint64_t s = size;
    const uint64_t near[] = {0, 1, 2, 56, 58, 59, 60, 62, 64, s - 7, s - 6, s - 5, s - 4, s - 3, s, s + 1};
    switch (rng() % 6) {
    case 0: return static_cast<uint32_t>(near[rng() % (sizeof near / sizeof near[0])]);
    case 1: return 0xFFFFFFFFu - static_cast<uint32_t>(rng() % 8);  // "negative" offsets
    case 2: return 0x7FFFFFFFu + static_cast<uint32_t>(rng() % 3);
    case 3: return static_cast<uint32_t>(rng() % (size + 16));
    default: return static_cast<uint32_t>(rng());
    }
}

Bytes Image(FuzzRng& rng) {
    Bytes b;
    if (rng() % 4 == 0) {
        // Pure noise, sometimes with the signature.
        b.resize(rng() % 300);
        for (uint8_t& c : b) c = static_cast<uint8_t>(rng());
        if (b.size() >= 2 && rng() % 2) b[0] = 'M', b[1] = 'Z';
        return b;
    }
    // A plausible image, then mutated.
    const size_t size = rng() % 2 ? rng() % 80 : rng() % 4096;
    b.assign(size, 0);
    Put16(b, 0, 0x5A4D);
    const uint32_t offset = rng() % 3 ? static_cast<uint32_t>(rng() % (size + 8)) : InterestingOffset(rng, size);
    Put32(b, kOffsetAt, offset);
    const uint16_t machines[] = {0x014C, 0x8664, 0xAA64, 0x0200, 0x01C4, 0x0000, 0xFFFF, 0x4C01, 0x6486};
    const uint16_t machine = rng() % 5 ? machines[rng() % 9] : static_cast<uint16_t>(rng());
    if (offset <= size) {
        Put32(b, offset, 0x00004550);  // "PE\0\0"
        Put16(b, uint64_t{offset} + 4 <= size ? offset + 4 : size, machine);
    }
    for (int flips = static_cast<int>(rng() % 4); flips > 0 && !b.empty(); --flips)
        b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    if (rng() % 4 == 0 && !b.empty()) b.resize(rng() % (b.size() + 1));
    return b;
}
}  // namespace

void FuzzPeProbeRound(FuzzRng& rng) {
    const Bytes b = Image(rng);
    const bool before = rng() % 2;
    const int answer = Probe(b, before);
    FUZZ_EXPECT(answer == Expected(b), "pe: answer follows the header rule", b.size());

    // Only the signature, the header offset and the machine field count:
    // changing any other byte keeps the answer.
    if (b.size() < 2) return;
    const uint64_t machineAt = b.size() >= kOffsetAt + 4 ? uint64_t{Get32(b, kOffsetAt)} + 4 : ~uint64_t{0};
    Bytes other = b;
    const size_t at = rng() % other.size();
    const bool examined = at < 2 || (at >= kOffsetAt && at < kOffsetAt + 4) || at == machineAt || at == machineAt + 1;
    if (examined) return;
    other[at] ^= static_cast<uint8_t>(1 + rng() % 255);
    FUZZ_EXPECT(Probe(other, !before) == answer, "pe: unexamined bytes change nothing", at);
}
