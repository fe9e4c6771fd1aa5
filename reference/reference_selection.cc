/*
 * Flags up to k records, one per pass, by moving a flag along to ever more extreme scores.
 */
#include "reference/reference_selection.h"

namespace reference {

void FlagByPasses(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                  int32_t* flags) {
  const bool lowest = direction != ScoreDirection::kHigherIsOutlying;
  for (int64_t pass = 0; pass < k; ++pass) {
    bool haveCandidate = false;
    size_t candidate = 0;
    for (size_t i = 0; i < n; ++i) {
      if (flags[i] != 0) continue;
      if (!haveCandidate) {
        haveCandidate = true;
        candidate = i;
        // Comparisons with NaN are false, so a NaN candidate keeps its flag and a later NaN never
        // takes it.
        flags[i] = 1;
      } else if (lowest ? scores[candidate] > scores[i] : scores[i] > scores[candidate]) {
        flags[candidate] = 0;
        flags[i] = 1;
        candidate = i;
      }
    }
  }
}

}  // namespace reference
