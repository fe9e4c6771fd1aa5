// The outlier selection shared by the FPOF and Otey scores.
//
// The rule is that of k passes over the records in index order, each
// flagging one more not-yet-flagged record: the first unflagged record of a
// pass becomes its candidate, and a later unflagged record replaces the
// candidate only when its score is strictly more extreme, so ties go to the
// lower index (-0 and +0 are equal). A comparison with NaN is false: a NaN
// candidate is never replaced and a NaN record never replaces a candidate.
// So a pass takes its first unflagged record when that one's score is NaN,
// and otherwise the lowest-index unflagged record with the most extreme
// non-NaN score.
//
// The same flags come from one ordering of the non-NaN records (most
// extreme first, ties by index): O(N log k) instead of the passes' k x N.
#pragma once

#include <cstdint>

namespace itemset_scoring {

// Flags the k lowest scores (FPOF). REQUIRES: flags[0..n) all 0. k <= 0
// flags nothing; k >= n flags every record.
void FlagLowestScores(const double* scores, int32_t* flags, int32_t n, int32_t k);
// Flags the k highest scores (Otey). Same contract.
void FlagHighestScores(const double* scores, int32_t* flags, int32_t n, int32_t k);

}  // namespace itemset_scoring
