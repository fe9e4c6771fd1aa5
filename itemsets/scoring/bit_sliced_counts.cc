/*
 * Adds up, per row and size, the weights of the sets holding the row, with bitwise adders over
 * whole words. Add splits a weight into binary digits and calls AddAtPlane for each digit that is
 * 1; there the set is parked, or added together with the one already parked, and the carry goes on
 * upward. Flush turns sums and parked sets back into numbers through Drain. The caller's array is
 * complete only after Finish, which also leaves the planes zero for the next Start.
 */
#include "itemsets/scoring/bit_sliced_counts.h"

#include <algorithm>
#include <cstring>

#include "itemsets/scoring/avx2_path.h"

namespace {

// Adds three bits of equal worth: the sum is their parity, the carry is 1 when at least two are 1.
// So a = 1, b = 1, x = 0 gives sum 0, carry 1. Without kWithSet, `set` is not read at all, since a
// carry buffer may hold stale words outside its range.
template <bool kWithSet>
inline __attribute__((always_inline)) uint64_t FullAddRange(uint64_t* sums, uint64_t* waiting,
                                                             const uint64_t* set,
                                                             uint64_t* carries, size_t from,
                                                             size_t to) {
  uint64_t any = 0;
  for (size_t w = from; w < to; ++w) {
    const uint64_t a = sums[w];
    const uint64_t b = waiting[w];
    const uint64_t x = kWithSet ? set[w] : 0;
    const uint64_t ab = a ^ b;
    const uint64_t carry = (a & b) | (x & ab);
    sums[w] = ab ^ x;
    carries[w] = carry;
    waiting[w] = 0;
    any |= carry;
  }
  return any;
}

// The three stretches: before the set's words, on them, after them.
inline __attribute__((always_inline)) uint64_t FullAddBody(uint64_t* sums, uint64_t* waiting,
                                                            const uint64_t* set, size_t lo,
                                                            size_t hi, uint64_t* carries,
                                                            size_t from, size_t to) {
  // The caller passes from <= lo and hi <= to, so the stretches meet without gap or overlap.
  uint64_t any = FullAddRange<false>(sums, waiting, set, carries, from, std::max(from, lo));
  any |= FullAddRange<true>(sums, waiting, set, carries, lo, hi);
  any |= FullAddRange<false>(sums, waiting, set, carries, std::min(to, hi), to);
  return any;
}

uint64_t FullAddPlain(uint64_t* sums, uint64_t* waiting, const uint64_t* set, size_t lo,
                      size_t hi, uint64_t* carries, size_t from, size_t to) {
  return FullAddBody(sums, waiting, set, lo, hi, carries, from, to);
}

#if KORVATH_HAVE_AVX2_PATH
// The same loops, vectorised four words at a time.
__attribute__((target("avx2"))) uint64_t FullAddAvx2(uint64_t* sums, uint64_t* waiting,
                                                     const uint64_t* set, size_t lo, size_t hi,
                                                     uint64_t* carries, size_t from,
                                                     size_t to) {
  return FullAddBody(sums, waiting, set, lo, hi, carries, from, to);
}
#endif

BitSlicedCounts::FullAdder FastestFullAdder() {
#if KORVATH_HAVE_AVX2_PATH
  if (ProcessorRunsAvx2()) return FullAddAvx2;
#endif
  return FullAddPlain;
}

}  // namespace

BitSlicedCounts::BitSlicedCounts(size_t sizes, size_t maxWords)
    : sizes_(sizes),
      maxWords_(maxWords),
      sums_(sizes * kPlanes * maxWords, 0),
      waiting_(sizes * kPlanes * maxWords, 0),
      hasWaiting_(sizes * kPlanes, 0),
      waitingLo_(sizes * kPlanes, 0),
      waitingHi_(sizes * kPlanes, 0),
      carries_(kPlanes * maxWords, 0),
      pending_(sizes, 0),
      lo_(sizes, 0),
      hi_(sizes, 0),
      fullAdder_(FastestFullAdder()) {}

void BitSlicedCounts::Start(int64_t* counts) { counts_ = counts; }

void BitSlicedCounts::Add(size_t s, uint64_t weight, const uint64_t* words, size_t lo,
                          size_t hi) {
  // Sixteen planes hold at most 65535; 70000 would need a seventeenth. What is pending stays as it
  // is.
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
  // pending_ bounds the counter of a row that is in every set since the last flush. With 65000
  // pending, a weight of 600 would make 65600, so the planes are emptied first.
  if (pending_[s] + weight > kMostPending) Flush(s);
  // With nothing pending the sums are all zero, so the range can restart at this set's words
  // instead of growing.
  if (pending_[s] == 0) {
    lo_[s] = lo;
    hi_[s] = hi;
  } else {
    lo_[s] = std::min(lo_[s], lo);
    hi_[s] = std::max(hi_[s], hi);
  }
  // Must come before the loop, which shifts weight down to 0. A weight of 5 then goes to planes 0
  // and 2.
  pending_[s] += weight;
  for (size_t plane = 0; weight != 0; ++plane, weight >>= 1) {
    if ((weight & 1) != 0) AddAtPlane(s, plane, words, lo, hi);
  }
}

// One row added three times at plane 0: the first set waits, the second meets it and leaves sum 0
// with a carry waiting at plane 1, the third waits at plane 0. A flush reads 1 + 2 = 3.
void BitSlicedCounts::AddAtPlane(size_t s, size_t plane, const uint64_t* words, size_t lo,
                                 size_t hi) {
  // The counters stay below 2^kPlanes (the flush before 65535), so no carry
  // leaves the top plane.
  for (; plane < kPlanes && lo < hi; ++plane) {
    const size_t at = s * kPlanes + plane;
    uint64_t* waiting = waiting_.data() + at * maxWords_;
    // Copying only [lo, hi) relies on the rest of the waiting row being zero, because the adder
    // may read it over a wider range. The adder and Drain keep this by clearing what they consume.
    if (hasWaiting_[at] == 0) {
      std::memcpy(waiting + lo, words + lo, (hi - lo) * sizeof(uint64_t));
      hasWaiting_[at] = 1;
      waitingLo_[at] = static_cast<uint32_t>(lo);
      waitingHi_[at] = static_cast<uint32_t>(hi);
      return;
    }
    const size_t from = std::min<size_t>(lo, waitingLo_[at]);
    const size_t to = std::max<size_t>(hi, waitingHi_[at]);
    uint64_t* carries = carries_.data() + plane * maxWords_;
    const uint64_t any =
        fullAdder_(sums_.data() + at * maxWords_, waiting, words, lo, hi, carries, from, to);
    hasWaiting_[at] = 0;
    // Past this point some carry word is nonzero, which is what stops the two trimming loops
    // below.
    if (any == 0) return;
    words = carries;
    lo = from;
    hi = to;
    while (words[lo] == 0) ++lo;
    while (words[hi - 1] == 0) --hi;
  }
}

void BitSlicedCounts::Drain(size_t s, size_t plane, uint64_t* bits, size_t lo, size_t hi) {
  for (size_t w = lo; w < hi; ++w) {
    for (uint64_t x = bits[w]; x != 0; x &= x - 1) {
      counts_[(64 * w + static_cast<size_t>(__builtin_ctzll(x))) * sizes_ + s] += int64_t{1}
                                                                                << plane;
    }
    bits[w] = 0;
  }
}

void BitSlicedCounts::Flush(size_t s) {
  for (size_t k = 0; k < kPlanes; ++k) {
    const size_t at = s * kPlanes + k;
    Drain(s, k, sums_.data() + at * maxWords_, lo_[s], hi_[s]);
    // A set still waiting at plane k was never added to the sums, so it counts 2^k per row on its
    // own.
    if (hasWaiting_[at] != 0) {
      Drain(s, k, waiting_.data() + at * maxWords_, waitingLo_[at], waitingHi_[at]);
      hasWaiting_[at] = 0;
    }
  }
  pending_[s] = 0;
}

void BitSlicedCounts::Finish() {
  for (size_t s = 0; s < sizes_; ++s) {
    if (pending_[s] != 0) Flush(s);
  }
}
