#include "itemsets/scoring/outlier_selection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace itemset_scoring {
namespace {

// `moreExtreme(a, b)`: score a beats score b (both not NaN).
template <class MoreExtreme>
void FlagByOrder(const double* scores, int32_t* flags, int32_t n, int32_t k,
                 MoreExtreme moreExtreme) {
  if (k <= 0 || n <= 0) return;
  const size_t passes = static_cast<size_t>(std::min(k, n));
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isnan(scores[i])) order.push_back(i);
  }
  // Only the passes that start on a non-NaN record take from the order, one
  // record each: the first `passes` entries are enough.
  const auto before = [&](int32_t a, int32_t b) {
    if (moreExtreme(scores[a], scores[b])) return true;
    if (moreExtreme(scores[b], scores[a])) return false;
    return a < b;
  };
  const size_t sorted = std::min(passes, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(sorted), order.end(),
                    before);

  int32_t first = 0;  // no record below it is unflagged
  size_t next = 0;    // the next entry of the order; those before it are flagged
  for (size_t pass = 0; pass < passes; ++pass) {
    while (first < n && flags[first] == 1) ++first;
    if (first == n) return;
    if (std::isnan(scores[first])) {
      flags[first] = 1;
      continue;
    }
    flags[order[next++]] = 1;
  }
}

}  // namespace

void FlagLowestScores(const double* scores, int32_t* flags, int32_t n, int32_t k) {
  FlagByOrder(scores, flags, n, k, [](double a, double b) { return a < b; });
}

void FlagHighestScores(const double* scores, int32_t* flags, int32_t n, int32_t k) {
  FlagByOrder(scores, flags, n, k, [](double a, double b) { return a > b; });
}

}  // namespace itemset_scoring
