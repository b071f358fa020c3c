#pragma once
#include <cstddef>
#include <cstdint>

// The header test of the executable probe on bytes already in memory: true
// for an "MZ" image whose machine field names x86 (isX64 false) or x64
// (true). `isX64` is written only on true. Reads only bytes[0, size): a
// header offset that leaves the machine field outside gives false. No
// system calls, so it builds and runs anywhere.
bool ProbePeImage(const uint8_t* bytes, size_t size, bool* isX64);
