#include "entropy/score_selection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Below this share of the records, the k lowest are kept in a heap while the
// records stream by (O(N log k), k entries of memory); above it they are
// partitioned out of a copy of all scores (O(N + k log k)), which does not
// pay a logarithm of k for every record that enters.
constexpr uint32_t kHeapShare = 256;

struct Ranked {
  double score;
  uint32_t record;
};

// Strict order on non-NaN scores: by score (-0 and +0 tie), then by index.
bool Before(const Ranked& left, const Ranked& right) {
  if (left.score < right.score) return true;
  if (right.score < left.score) return false;
  return left.record < right.record;
}

// The k first non-NaN records in that order (fewer when there are fewer),
// ascending.
std::vector<uint32_t> Lowest(const double* scores, uint32_t n, uint32_t k) {
  std::vector<uint32_t> lowest;
  if (k <= n / kHeapShare) {
    const auto before = [scores](uint32_t left, uint32_t right) {
      return Before(Ranked{scores[left], left}, Ranked{scores[right], right});
    };
    // A max-heap of the k best so far; a record scoring the same as the
    // worst held comes later than it, so it stays out.
    lowest.reserve(k);
    for (uint32_t r = 0; r < n; ++r) {
      if (std::isnan(scores[r])) continue;
      if (lowest.size() < k) {
        lowest.push_back(r);
        std::push_heap(lowest.begin(), lowest.end(), before);
      } else if (before(r, lowest.front())) {
        std::pop_heap(lowest.begin(), lowest.end(), before);
        lowest.back() = r;
        std::push_heap(lowest.begin(), lowest.end(), before);
      }
    }
    std::sort_heap(lowest.begin(), lowest.end(), before);
    return lowest;
  }
  std::vector<Ranked> ranked;
  ranked.reserve(n);
  for (uint32_t r = 0; r < n; ++r) {
    if (!std::isnan(scores[r])) ranked.push_back(Ranked{scores[r], r});
  }
  const auto end = ranked.begin() + std::min<size_t>(k, ranked.size());
  std::nth_element(ranked.begin(), end, ranked.end(), Before);
  std::sort(ranked.begin(), end, Before);
  lowest.reserve(static_cast<size_t>(end - ranked.begin()));
  for (auto at = ranked.begin(); at != end; ++at) lowest.push_back(at->record);
  return lowest;
}

}  // namespace

void FlagLowestScores(const double* scores, uint32_t n, uint32_t k, int32_t* flags) {
  if (k == 0) return;
  const std::vector<uint32_t> lowest = Lowest(scores, n, k);
  // Non-NaN records are only ever flagged in that order, so the next one is
  // always the lowest unflagged; a pass needs only its first unflagged
  // record besides.
  size_t next = 0;
  uint32_t first = 0;
  for (uint32_t pass = 0; pass < k; ++pass) {
    while (flags[first] != 0) ++first;
    flags[std::isnan(scores[first]) ? first : lowest[next++]] = 1;
  }
}
