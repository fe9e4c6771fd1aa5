#include "itemsets/scoring/bit_sliced_counts.h"

#include <algorithm>

#include "itemsets/scoring/avx2_path.h"

namespace {

// planes[k * stride + w], k = plane..top-1, += the set words[lo..hi) at
// plane `plane`, carrying upward. The counters stay below 2^top, so no
// carry leaves the top plane.
void AddAtPlaneOneWord(uint64_t* planes, size_t stride, size_t plane, size_t top,
                       const uint64_t* words, size_t lo, size_t hi) {
  for (size_t w = lo; w < hi; ++w) {
    uint64_t carry = words[w];
    for (size_t k = plane; k < top && carry != 0; ++k) {
      uint64_t& bits = planes[k * stride + w];
      const uint64_t both = bits & carry;
      bits ^= carry;
      carry = both;
    }
  }
}

#if KORVATH_HAVE_AVX2_PATH
__attribute__((target("avx2"))) void AddAtPlaneAvx2(uint64_t* planes, size_t stride,
                                                     size_t plane, size_t top,
                                                     const uint64_t* words, size_t lo,
                                                     size_t hi) {
  size_t w = lo;
  for (; w + 4 <= hi; w += 4) {
    __m256i carry = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + w));
    for (size_t k = plane; k < top; ++k) {
      __m256i* at = reinterpret_cast<__m256i*>(planes + k * stride + w);
      const __m256i bits = _mm256_loadu_si256(at);
      _mm256_storeu_si256(at, _mm256_xor_si256(bits, carry));
      carry = _mm256_and_si256(bits, carry);
      if (_mm256_testz_si256(carry, carry)) break;
    }
  }
  AddAtPlaneOneWord(planes, stride, plane, top, words, w, hi);
}
#endif

BitSlicedCounts::PlaneAdder FastestPlaneAdder() {
#if KORVATH_HAVE_AVX2_PATH
  if (ProcessorRunsAvx2()) return AddAtPlaneAvx2;
#endif
  return AddAtPlaneOneWord;
}

}  // namespace

BitSlicedCounts::BitSlicedCounts(size_t sizes, size_t maxWords)
    : sizes_(sizes),
      maxWords_(maxWords),
      planes_(sizes * kPlanes * maxWords, 0),
      pending_(sizes, 0),
      lo_(sizes, 0),
      hi_(sizes, 0),
      addAtPlane_(FastestPlaneAdder()) {}

void BitSlicedCounts::Start(int64_t* counts) { counts_ = counts; }

void BitSlicedCounts::Add(size_t s, uint64_t weight, const uint64_t* words, size_t lo,
                          size_t hi) {
  if (weight > kMostPending) {
    // Rare (large groups): straight into the counts.
    for (size_t w = lo; w < hi; ++w) {
      for (uint64_t x = words[w]; x != 0; x &= x - 1) {
        counts_[(64 * w + static_cast<size_t>(__builtin_ctzll(x))) * sizes_ + s] +=
            static_cast<int64_t>(weight);
      }
    }
    return;
  }
  if (pending_[s] + weight > kMostPending) Flush(s);
  if (pending_[s] == 0) {
    lo_[s] = lo;
    hi_[s] = hi;
  } else {
    lo_[s] = std::min(lo_[s], lo);
    hi_[s] = std::max(hi_[s], hi);
  }
  pending_[s] += weight;
  for (size_t plane = 0; weight != 0; ++plane, weight >>= 1) {
    if ((weight & 1) != 0) AddAtPlane(s, plane, words, lo, hi);
  }
}

void BitSlicedCounts::AddAtPlane(size_t s, size_t plane, const uint64_t* words, size_t lo,
                                 size_t hi) {
  addAtPlane_(planes_.data() + s * kPlanes * maxWords_, maxWords_, plane, kPlanes, words, lo, hi);
}

void BitSlicedCounts::Flush(size_t s) {
  uint64_t* planes = planes_.data() + s * kPlanes * maxWords_;
  for (size_t k = 0; k < kPlanes; ++k) {
    uint64_t* bits = planes + k * maxWords_;
    for (size_t w = lo_[s]; w < hi_[s]; ++w) {
      for (uint64_t x = bits[w]; x != 0; x &= x - 1) {
        counts_[(64 * w + static_cast<size_t>(__builtin_ctzll(x))) * sizes_ + s] += int64_t{1}
                                                                                  << k;
      }
      bits[w] = 0;
    }
  }
  pending_[s] = 0;
}

void BitSlicedCounts::Finish() {
  for (size_t s = 0; s < sizes_; ++s) {
    if (pending_[s] != 0) Flush(s);
  }
}
