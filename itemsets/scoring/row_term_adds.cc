#include "itemsets/scoring/row_term_adds.h"

#include "itemsets/scoring/avx2_path.h"

void AddTermToRows(double* sums, const uint64_t* words, size_t lo, size_t hi, double term) {
  for (size_t w = lo; w < hi; ++w) {
    double* at = sums + 64 * w;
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
      const __m256d add = _mm256_blendv_pd(zero, terms, _mm256_castsi256_pd(bits));
      _mm256_storeu_pd(at + 4 * q, _mm256_add_pd(_mm256_loadu_pd(at + 4 * q), add));
      bits = _mm256_slli_epi64(bits, 4);
    }
  }
}

}  // namespace
#endif

RowTermAdder FastestRowTermAdder() {
#if KORVATH_HAVE_AVX2_PATH
  if (ProcessorRunsAvx2()) return AddTermToRowsAvx2;
#endif
  return AddTermToRows;
}
