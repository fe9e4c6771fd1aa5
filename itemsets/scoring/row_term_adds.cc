/*
 * Adds terms to per-row sums, the rows picked by the set bits of 64-bit words. One-set and
 * many-set adders each have a plain and an AVX2 form, chosen at run time. RowTermBatch gathers
 * sets in one buffer, notes where each lies, and hands them to the many-set adder when eight are
 * held or on Finish. Each sum gets its terms in the order of the sets, which keeps the results the
 * same whichever form runs.
 */
#include "itemsets/scoring/row_term_adds.h"

#include <algorithm>
#include <cstring>

#include "itemsets/scoring/avx2_path.h"

void AddTermToRows(double* sums, const uint64_t* words, size_t lo, size_t hi, double term) {
  for (size_t w = lo; w < hi; ++w) {
    double* at = sums + 64 * w;
    // x &= x - 1 clears the lowest set bit: 0b10100 adds to rows 2 and 4 of the word. The test for
    // 0 also guards __builtin_ctzll, which is undefined there.
    for (uint64_t x = words[w]; x != 0; x &= x - 1) at[__builtin_ctzll(x)] += term;
  }
}

#if KORVATH_HAVE_AVX2_PATH
namespace {

__attribute__((target("avx2"))) void AddTermToRowsAvx2(double* sums, const uint64_t* words,
                                                        size_t lo, size_t hi, double term) {
  const __m256d terms = _mm256_set1_pd(term);
  for (size_t w = lo; w < hi; ++w) {
    const uint64_t x = words[w];
    if (x == 0) continue;
    double* at = sums + 64 * w;
    if (x == ~uint64_t{0}) {
      for (size_t q = 0; q < 16; ++q) {
        _mm256_storeu_pd(at + 4 * q, _mm256_add_pd(_mm256_loadu_pd(at + 4 * q), terms));
      }
      continue;
    }
    // The sign bit of lane j holds bit 4 q + j of the word, nibble q from
    // the top down: the term where it is set, else +0.0.
    __m256i bits = _mm256_sllv_epi64(_mm256_set1_epi64x(static_cast<long long>(x)),
                                     _mm256_set_epi64x(0, 1, 2, 3));
    const __m256d zero = _mm256_setzero_pd();
    for (size_t q = 16; q-- > 0;) {
      // blendv looks at the sign bit alone. At q = 15 lane 3 is unshifted and shows bit 63, while
      // lane 0, shifted by 3, shows bit 60; each further shift by 4 brings up the next lower
      // nibble.
      const __m256d add = _mm256_blendv_pd(zero, terms, _mm256_castsi256_pd(bits));
      _mm256_storeu_pd(at + 4 * q, _mm256_add_pd(_mm256_loadu_pd(at + 4 * q), add));
      bits = _mm256_slli_epi64(bits, 4);
    }
  }
}

// Per word, its 64 sums in two halves of 32, eight registers each, held
// while every set adds its term under its bits.
__attribute__((target("avx2"))) void AddTermsToRowsAvx2(double* sums, const uint64_t* const* words,
                                                         const uint32_t* lo, const uint32_t* hi,
                                                         const double* terms, size_t count,
                                                         uint32_t first, uint32_t last) {
  // The span of words the sets reach, then cut to [first, last); a count of 0 leaves it empty.
  uint32_t from = UINT32_MAX;
  uint32_t to = 0;
  for (size_t k = 0; k < count; ++k) {
    from = std::min(from, lo[k]);
    to = std::max(to, hi[k]);
  }
  from = std::max(from, first);
  to = std::min(to, last);
  const __m256d zero = _mm256_setzero_pd();
  const __m256i shifts = _mm256_set_epi64x(0, 1, 2, 3);
  for (uint32_t w = from; w < to; ++w) {
    uint64_t x[kRowTermSets];
    uint64_t any = 0;
    for (size_t k = 0; k < count; ++k) {
      // words[k] starts at word lo[k], so the range test must come before the read.
      x[k] = w >= lo[k] && w < hi[k] ? words[k][w - lo[k]] : 0;
      any |= x[k];
    }
    if (any == 0) continue;
    for (size_t half = 0; half < 2; ++half) {
      double* at = sums + 64 * size_t(w) + 32 * half;
      __m256d acc[8];
      for (size_t q = 0; q < 8; ++q) acc[q] = _mm256_loadu_pd(at + 4 * q);
      // The sets are taken in order k = 0, 1, ... for each sum, because floating-point addition
      // can round differently in another order.
      for (size_t k = 0; k < count; ++k) {
        // The half's 32 bits at the top: lane j's sign holds bit 4 q + j
        // of the half, nibble q from the top down.
        const uint64_t part = half == 0 ? x[k] << 32 : x[k] & 0xFFFFFFFF00000000ull;
        if (part == 0) continue;
        const __m256d term = _mm256_set1_pd(terms[k]);
        if (part == 0xFFFFFFFF00000000ull) {
          // Every row of the half: no mask to make.
          for (size_t q = 0; q < 8; ++q) acc[q] = _mm256_add_pd(acc[q], term);
          continue;
        }
        __m256i sign = _mm256_sllv_epi64(_mm256_set1_epi64x(static_cast<long long>(part)), shifts);
        for (size_t q = 8; q-- > 0;) {
          acc[q] = _mm256_add_pd(acc[q], _mm256_blendv_pd(zero, term, _mm256_castsi256_pd(sign)));
          sign = _mm256_slli_epi64(sign, 4);
        }
      }
      for (size_t q = 0; q < 8; ++q) _mm256_storeu_pd(at + 4 * q, acc[q]);
    }
  }
}

}  // namespace
#endif

RowTermBatch::RowTermBatch(size_t maxWords)
    : maxWords_(maxWords), bits_(kItemsets * maxWords, 0), add_(FastestRowTermSetsAdder()) {}

void RowTermBatch::Start(double* sums) {
  sums_ = sums;
  count_ = 0;
  used_ = 0;
}

void RowTermBatch::Add(const uint64_t* words, size_t lo, size_t hi, double term) {
  if (lo >= hi) return;
  std::memcpy(Room(), words + lo, (hi - lo) * sizeof(uint64_t));
  Take(0, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), term);
}

void RowTermBatch::Take(size_t skip, uint32_t lo, uint32_t hi, double term) {
  // The pointer stays good because bits_ is sized once, in the constructor.
  words_[count_] = Room() + skip;
  lo_[count_] = lo;
  hi_[count_] = hi;
  terms_[count_] = term;
  // Skipped words count as used too. Each Take uses at most maxWords, so seven leave room for an
  // eighth, which empties the batch.
  used_ += skip + (hi - lo);
  if (++count_ == kItemsets) Finish();
}

void RowTermBatch::Finish() {
  if (count_ != 0) add_(sums_, words_, lo_, hi_, terms_, count_, 0, UINT32_MAX);
  count_ = 0;
  used_ = 0;
}

void AddTermsToRows(double* sums, const uint64_t* const* words, const uint32_t* lo,
                    const uint32_t* hi, const double* terms, size_t count, uint32_t first,
                    uint32_t last) {
  for (size_t k = 0; k < count; ++k) {
    // A set over [2, 6) cut to [4, 9) adds words 4 and 5, read from its indices 2 and 3.
    const uint32_t from = std::max(lo[k], first);
    const uint32_t to = std::min(hi[k], last);
    for (uint32_t w = from; w < to; ++w) {
      double* at = sums + 64 * size_t(w);
      for (uint64_t x = words[k][w - lo[k]]; x != 0; x &= x - 1) at[__builtin_ctzll(x)] += terms[k];
    }
  }
}

RowTermSetsAdder FastestRowTermSetsAdder() {
#if KORVATH_HAVE_AVX2_PATH
  // Being compiled in is not enough: AVX2 instructions on a processor without them would stop the
  // program.
  if (ProcessorRunsAvx2()) return AddTermsToRowsAvx2;
#endif
  return AddTermsToRows;
}

RowTermAdder FastestRowTermAdder() {
#if KORVATH_HAVE_AVX2_PATH
  if (ProcessorRunsAvx2()) return AddTermToRowsAvx2;
#endif
  return AddTermToRows;
}
