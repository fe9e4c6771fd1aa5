#include "core/flag_most_extreme.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Below this share of the records, the k most extreme are kept in a heap
// while the records stream by (O(N log k), k entries of memory); above it
// they are partitioned out of a copy of all scores (O(N + k log k)), which
// does not pay a logarithm of k for every record that enters.
constexpr size_t kHeapShare = 256;

struct Ranked {
  double score;
  size_t record;
};

// Strict order on non-NaN scores: the more extreme first (-0 and +0 tie),
// then by index.
template <class MoreExtreme>
struct Before {
  bool operator()(const Ranked& left, const Ranked& right) const {
    if (MoreExtreme()(left.score, right.score)) return true;
    if (MoreExtreme()(right.score, left.score)) return false;
    return left.record < right.record;
  }
};

// The k first non-NaN records in that order (fewer when there are fewer).
template <class MoreExtreme>
std::vector<size_t> MostExtreme(const double* scores, size_t n, size_t k) {
  const Before<MoreExtreme> before;
  std::vector<size_t> chosen;
  if (k <= n / kHeapShare) {
    const auto beforeIndex = [scores, &before](size_t left, size_t right) {
      return before(Ranked{scores[left], left}, Ranked{scores[right], right});
    };
    // A heap whose top is the least extreme held; a record scoring the same
    // as it comes later, so it stays out. Once the heap is full, a record
    // enters only when strictly more extreme than the top's score, one
    // comparison (false for NaN) for nearly every record.
    chosen.reserve(k);
    size_t r = 0;
    for (; r < n && chosen.size() < k; ++r) {
      if (std::isnan(scores[r])) continue;
      chosen.push_back(r);
      std::push_heap(chosen.begin(), chosen.end(), beforeIndex);
    }
    if (k != 0 && chosen.size() == k) {
      double bound = scores[chosen.front()];
      for (; r < n; ++r) {
        if (!MoreExtreme()(scores[r], bound)) continue;
        std::pop_heap(chosen.begin(), chosen.end(), beforeIndex);
        chosen.back() = r;
        std::push_heap(chosen.begin(), chosen.end(), beforeIndex);
        bound = scores[chosen.front()];
      }
    }
    std::sort_heap(chosen.begin(), chosen.end(), beforeIndex);
    return chosen;
  }
  std::vector<Ranked> ranked;
  ranked.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    if (!std::isnan(scores[r])) ranked.push_back(Ranked{scores[r], r});
  }
  const auto end = ranked.begin() + static_cast<std::ptrdiff_t>(std::min(k, ranked.size()));
  std::nth_element(ranked.begin(), end, ranked.end(), before);
  std::sort(ranked.begin(), end, before);
  chosen.reserve(static_cast<size_t>(end - ranked.begin()));
  for (auto at = ranked.begin(); at != end; ++at) chosen.push_back(at->record);
  return chosen;
}

template <class MoreExtreme>
void Flag(const double* scores, size_t n, size_t k, int32_t* flags) {
  const std::vector<size_t> chosen = MostExtreme<MoreExtreme>(scores, n, k);
  // Non-NaN records are only ever flagged in that order, so the next one is
  // always the most extreme unflagged; a pass needs only its first
  // unflagged record besides.
  size_t next = 0;
  size_t first = 0;
  for (size_t pass = 0; pass < k; ++pass) {
    while (flags[first] != 0) ++first;
    flags[std::isnan(scores[first]) ? first : chosen[next++]] = 1;
  }
}

struct Lower {
  bool operator()(double a, double b) const { return a < b; }
};
struct Higher {
  bool operator()(double a, double b) const { return a > b; }
};

}  // namespace

void FlagMostExtreme(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                     int32_t* flags) {
  if (k <= 0 || n == 0) return;
  const size_t passes = static_cast<uint64_t>(k) < n ? static_cast<size_t>(k) : n;
  if (direction == ScoreDirection::kHigherIsOutlying) {
    Flag<Higher>(scores, n, passes, flags);
  } else {
    Flag<Lower>(scores, n, passes, flags);
  }
}
