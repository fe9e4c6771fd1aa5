// The k-pass outlier selection shared by the FPOF and Otey scores.
//
// k passes over the records in index order; each pass flags one more
// not-yet-flagged record. The first unflagged record of a pass becomes its
// candidate, and a later unflagged record replaces the candidate only when
// its score is strictly more extreme, so ties go to the lower index. A
// comparison with NaN is false: a NaN candidate is never replaced and a NaN
// record never replaces a candidate. Nothing is sorted; the flags themselves
// mark the records already chosen.
#pragma once

#include <cstdint>

namespace itemset_scoring {

// Flags the k lowest scores (FPOF). REQUIRES: flags[0..n) all 0, k < n.
// k <= 0 flags nothing.
void FlagLowestScores(const double* scores, int32_t* flags, int32_t n, int32_t k);
// Flags the k highest scores (Otey). Same contract.
void FlagHighestScores(const double* scores, int32_t* flags, int32_t n, int32_t k);

}  // namespace itemset_scoring
