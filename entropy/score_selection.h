// Choosing the k lowest scores the way k selection passes do, from one
// ordering of the records.
//
// The passes: each walks the records in index order, looking only at those
// not yet flagged; the first becomes the candidate and is flagged; a later
// record takes its place when its score is strictly smaller. So a pass whose
// first unflagged record scores NaN keeps that record (nothing compares
// smaller than NaN), and otherwise takes the lowest-index record with the
// smallest non-NaN score (-0 and +0 tie). Here the non-NaN records are
// ordered once by (score, index), keeping only the k first, and each pass
// takes either its first unflagged record (NaN) or the next of that order:
// O(N log k) in all instead of O(k N).
#pragma once

#include <cstdint>

// Sets flags[r] to 1 for each record r the k passes would flag.
// REQUIRES: k <= n; flags[0..n) all 0.
void FlagLowestScores(const double* scores, uint32_t n, uint32_t k, int32_t* flags);
