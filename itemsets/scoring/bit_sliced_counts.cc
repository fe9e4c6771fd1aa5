#include "itemsets/scoring/bit_sliced_counts.h"

#include <algorithm>

BitSlicedCounts::BitSlicedCounts(size_t sizes, size_t maxWords)
    : sizes_(sizes),
      maxWords_(maxWords),
      planes_(sizes * kPlanes * maxWords, 0),
      pending_(sizes, 0),
      lo_(sizes, 0),
      hi_(sizes, 0) {}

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
  uint64_t* planes = planes_.data() + s * kPlanes * maxWords_;
  // The counters stay below 256, so no carry leaves the top plane.
  for (size_t w = lo; w < hi; ++w) {
    uint64_t carry = words[w];
    for (size_t k = plane; k < kPlanes; ++k) {
      uint64_t& bits = planes[k * maxWords_ + w];
      const uint64_t both = bits & carry;
      bits ^= carry;
      carry = both;
    }
  }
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
