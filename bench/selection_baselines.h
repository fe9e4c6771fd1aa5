// Two ways to choose the k outliers by score, for measuring what the
// choice costs: the literal k passes of N steps, and one ordering of the
// records that yields the same flags.
//
// The rules both keep, per pass: the first unflagged record is the
// candidate; when its score is NaN it is taken (nothing replaces a NaN
// candidate); otherwise a later unflagged record replaces the candidate
// only when its score is strictly more extreme, so the pass takes the
// lowest-index record with the most extreme non-NaN score. -0 and +0 are
// equal scores.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

enum class Extreme { kLowest, kHighest };

// k passes over the records. REQUIRES: flags[0..n) all 0, k < n.
void SelectByPasses(const double* scores, int32_t* flags, uint32_t n, uint32_t k, Extreme extreme);

// The same flags from one sort of the non-NaN scores, O(n log n):
// each pass either takes the first unflagged record (when it is NaN) or the
// next record of the sorted order. REQUIRES as above.
void SelectBySorting(const double* scores, int32_t* flags, uint32_t n, uint32_t k, Extreme extreme);

// The same flags again, ordering only the k most extreme non-NaN records
// (selection, then a sort of those k): O(n + k log k).
void SelectByPartialSort(const double* scores, int32_t* flags, uint32_t n, uint32_t k,
                         Extreme extreme);

// Seeded scores made to stress the rules: few distinct values (many ties),
// NaN, +0 and -0 mixed in.
std::vector<double> AwkwardScores(uint32_t n, uint64_t seed);

}  // namespace bench
