/*
 * Sizes both result arrays alike, treating a negative count as zero.
 */
#include "itemsets/gateway/score_result.h"

void ScoreResult::AllocateArrays(int32_t count) {
  const size_t n = count < 0 ? 0 : static_cast<size_t>(count);
  scores.assign(n, 0.0);
  flags.assign(n, 0);
}
