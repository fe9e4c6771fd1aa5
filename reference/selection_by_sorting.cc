#include "reference/selection_by_sorting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reference {
namespace {

struct Ranked {
  double score;
  size_t index;
};

// The non-NaN records in the order the passes take them. With `onlyFirst`
// below their count, only that many leading records are put in order (the
// passes never take more than k of them).
std::vector<Ranked> RankedRecords(const double* scores, size_t n, bool lowest, size_t onlyFirst) {
  std::vector<Ranked> ranked;
  ranked.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (!std::isnan(scores[i])) ranked.push_back({scores[i], i});
  }
  auto before = [lowest](const Ranked& a, const Ranked& b) {
    if (a.score == b.score) return a.index < b.index;
    return lowest ? a.score < b.score : a.score > b.score;
  };
  if (onlyFirst < ranked.size()) {
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(onlyFirst),
                     ranked.end(), before);
    ranked.resize(onlyFirst);
  }
  std::sort(ranked.begin(), ranked.end(), before);
  return ranked;
}

void TakeInOrder(const double* scores, size_t passes, const std::vector<Ranked>& ranked,
                 int32_t* flags) {
  size_t next = 0;       // the next record of the order
  size_t firstOpen = 0;  // no record below it is unflagged
  for (size_t pass = 0; pass < passes; ++pass) {
    while (flags[firstOpen] != 0) ++firstOpen;
    if (std::isnan(scores[firstOpen])) {
      flags[firstOpen] = 1;
    } else {
      // Ordered records are only ever taken here, in order, so the head of
      // the order is unflagged.
      flags[ranked[next++].index] = 1;
    }
  }
}

// Passes beyond n flag nothing more.
size_t Passes(size_t n, int64_t k) {
  if (k <= 0) return 0;
  return static_cast<uint64_t>(k) < n ? static_cast<size_t>(k) : n;
}

}  // namespace

void FlagBySorting(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                   int32_t* flags) {
  const size_t passes = Passes(n, k);
  if (passes == 0) return;
  const bool lowest = direction != ScoreDirection::kHigherIsOutlying;
  TakeInOrder(scores, passes, RankedRecords(scores, n, lowest, n), flags);
}

void FlagByPartialSort(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                       int32_t* flags) {
  const size_t passes = Passes(n, k);
  if (passes == 0) return;
  const bool lowest = direction != ScoreDirection::kHigherIsOutlying;
  TakeInOrder(scores, passes, RankedRecords(scores, n, lowest, passes), flags);
}

}  // namespace reference
