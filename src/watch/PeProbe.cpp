#include "watch/PeProbe.h"

#include <cstring>

namespace {
constexpr uint16_t kMachineX86 = 0x014C;
constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint64_t kHeaderOffsetAt = 0x3C;
constexpr uint64_t kSignatureSize = 4;  // "PE\0\0", not examined

// Little-endian reads, whatever the host's byte order.
uint32_t Read32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
}  // namespace

bool ProbePeImage(const uint8_t* bytes, size_t size, bool* isX64) {
    if (!bytes || !isX64) return false;
    const uint64_t length = size;
    if (length < kHeaderOffsetAt + 4 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    // In 64 bits, so an offset near 4 GiB cannot wrap back into the file.
    const uint64_t machineAt = static_cast<uint64_t>(Read32(bytes + kHeaderOffsetAt)) + kSignatureSize;
    if (machineAt + 2 > length) return false;
    const uint16_t machine = Read16(bytes + machineAt);
    if (machine == kMachineX86) {
        *isX64 = false;
        return true;
    }
    if (machine == kMachineX64) {
        *isX64 = true;
        return true;
    }
    return false;
}
