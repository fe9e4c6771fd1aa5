// Packing the bits of one word that sit under a mask to its low end (the
// BMI2 PEXT operation), and placing such packed runs one after another:
// what turns a bit set over all stored transactions into one over the
// transactions of a single itemset (vertical_counting.h,
// depth_first_growth.h). Two forms: the instruction, for processors that
// have it (HasBitExtraction), and a loop over the mask's ones.
#pragma once

#include <cstddef>
#include <cstdint>

struct SoftBitExtract {
  static uint64_t Extract(uint64_t x, uint64_t mask) {
    uint64_t packed = 0;
    for (uint64_t bit = 1; mask != 0; mask &= mask - 1, bit <<= 1) {
      if ((x & mask & (~mask + 1)) != 0) packed |= bit;
    }
    return packed;
  }
};

#if defined(__x86_64__)
struct HardBitExtract {
  // As an instruction, so that no caller needs the BMI2 target; run only
  // where HasBitExtraction() holds.
  __attribute__((always_inline)) static inline uint64_t Extract(uint64_t x, uint64_t mask) {
    uint64_t packed;
    asm("pextq %2, %1, %0" : "=r"(packed) : "r"(x), "r"(mask));
    return packed;
  }
};
inline bool HasBitExtraction() {
  return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#else
using HardBitExtract = SoftBitExtract;
inline bool HasBitExtraction() { return false; }
#endif

// ORs `bits` (`count` bits at the low end) into `out` from bit `at` on.
__attribute__((always_inline)) inline void PlaceBits(uint64_t* out, uint64_t at, uint64_t bits,
                                                     uint32_t count) {
  const uint32_t shift = static_cast<uint32_t>(at % 64);
  out[at / 64] |= bits << shift;
  // The run crosses into the next word.
  if (shift != 0 && shift + count > 64) out[at / 64 + 1] |= bits >> (64 - shift);
}

// |a AND b| over `words` words.
__attribute__((always_inline)) inline uint64_t AndPopcount(const uint64_t* a, const uint64_t* b,
                                                           size_t words) {
  uint64_t count = 0;
  for (size_t w = 0; w < words; ++w) count += __builtin_popcountll(a[w] & b[w]);
  return count;
}
