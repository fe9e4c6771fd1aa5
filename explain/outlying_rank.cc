#include "explain/outlying_rank.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<uint32_t> OutlyingRanks(const std::vector<double>& scores, ScoreDirection direction) {
  const size_t n = scores.size();
  const bool lower = direction == ScoreDirection::kLowerIsOutlying;
  std::vector<size_t> ordered;
  ordered.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    if (!std::isnan(scores[r])) ordered.push_back(r);
  }
  // Stable on the index, so equal scores (-0 and +0 too) keep index order.
  std::stable_sort(ordered.begin(), ordered.end(), [&](size_t left, size_t right) {
    return lower ? scores[left] < scores[right] : scores[left] > scores[right];
  });
  // The passes as flag_most_extreme.h states them: the first unranked
  // record when it is NaN, else the next of the order.
  std::vector<uint32_t> ranks(n, 0);
  size_t next = 0;
  size_t first = 0;
  for (uint32_t rank = 1; rank <= n; ++rank) {
    while (ranks[first] != 0) ++first;
    const size_t taken = std::isnan(scores[first]) ? first : ordered[next++];
    ranks[taken] = rank;
  }
  return ranks;
}
