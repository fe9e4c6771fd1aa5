#include "core/flag_most_extreme.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/worker_threads.h"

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

// Records a worker should have at least before the heap is split.
constexpr size_t kRecordsPerWorker = size_t{1} << 16;

// Adds the non-NaN records of [begin, end) to a heap of the k first in the
// order of Before among those it holds. REQUIRES: every record held is
// below begin; chosen has room for k.
template <class MoreExtreme>
void AddMostExtreme(const double* scores, size_t begin, size_t end, size_t k,
                    std::vector<size_t>& chosen) {
  const Before<MoreExtreme> before;
  const auto beforeIndex = [scores, &before](size_t left, size_t right) {
    return before(Ranked{scores[left], left}, Ranked{scores[right], right});
  };
  // The heap's top is the least extreme held; a record scoring the same as
  // it comes later, so it stays out. Once the heap is full, a record enters
  // only when strictly more extreme than the top's score, one comparison
  // (false for NaN) for nearly every record.
  size_t r = begin;
  for (; r < end && chosen.size() < k; ++r) {
    if (std::isnan(scores[r])) continue;
    chosen.push_back(r);
    std::push_heap(chosen.begin(), chosen.end(), beforeIndex);
  }
  if (k != 0 && chosen.size() == k) {
    double bound = scores[chosen.front()];
    for (; r < end; ++r) {
      if (!MoreExtreme()(scores[r], bound)) continue;
      std::pop_heap(chosen.begin(), chosen.end(), beforeIndex);
      chosen.back() = r;
      std::push_heap(chosen.begin(), chosen.end(), beforeIndex);
      bound = scores[chosen.front()];
    }
  }
}

// The k first non-NaN records of [begin, end) in the order of Before,
// kept in a heap while the records stream by. REQUIRES: chosen empty, with
// room for k.
template <class MoreExtreme>
void KeepMostExtreme(const double* scores, size_t begin, size_t end, size_t k,
                     std::vector<size_t>& chosen) {
  AddMostExtreme<MoreExtreme>(scores, begin, end, k, chosen);
  std::sort_heap(chosen.begin(), chosen.end(), [scores](size_t left, size_t right) {
    return Before<MoreExtreme>()(Ranked{scores[left], left}, Ranked{scores[right], right});
  });
}

// The k first of parts that each hold the k first of theirs: the k first
// of all, the order being total.
template <class MoreExtreme>
std::vector<size_t> MergeMostExtreme(const double* scores, size_t k,
                                     const std::vector<const std::vector<size_t>*>& parts) {
  const Before<MoreExtreme> before;
  std::vector<size_t> chosen;
  size_t held = 0;
  for (const std::vector<size_t>* part : parts) held += part->size();
  chosen.reserve(held);
  for (const std::vector<size_t>* part : parts) chosen.insert(chosen.end(), part->begin(), part->end());
  std::sort(chosen.begin(), chosen.end(), [scores, &before](size_t left, size_t right) {
    return before(Ranked{scores[left], left}, Ranked{scores[right], right});
  });
  if (chosen.size() > k) chosen.resize(k);
  return chosen;
}

// The k first non-NaN records in that order (fewer when there are fewer).
template <class MoreExtreme>
std::vector<size_t> MostExtreme(const double* scores, size_t n, size_t k, int threads) {
  const Before<MoreExtreme> before;
  std::vector<size_t> chosen;
  if (k <= n / kHeapShare) {
    const int workers = WorkersFor(threads, n, kRecordsPerWorker);
    if (workers == 1) {
      chosen.reserve(k);
      KeepMostExtreme<MoreExtreme>(scores, 0, n, k, chosen);
      return chosen;
    }
    // Each worker keeps the k first of its share; the k first of all are
    // the k first of theirs, the order being total.
    std::vector<std::vector<size_t>> parts(static_cast<size_t>(workers));
    for (std::vector<size_t>& part : parts) part.reserve(k);
    RunOnWorkers(workers, [&](int worker) {
      const size_t begin = n * static_cast<size_t>(worker) / static_cast<size_t>(workers);
      const size_t end = n * static_cast<size_t>(worker + 1) / static_cast<size_t>(workers);
      KeepMostExtreme<MoreExtreme>(scores, begin, end, k, parts[static_cast<size_t>(worker)]);
    });
    std::vector<const std::vector<size_t>*> held;
    for (const std::vector<size_t>& part : parts) held.push_back(&part);
    return MergeMostExtreme<MoreExtreme>(scores, k, held);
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

// Flags the k passes' records given the k first non-NaN records in the
// order of Before (fewer when there are fewer). REQUIRES: k <= n.
void FlagChosen(const double* scores, size_t k, const std::vector<size_t>& chosen,
                int32_t* flags) {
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

template <class MoreExtreme>
void Flag(const double* scores, size_t n, size_t k, int threads, int32_t* flags) {
  FlagChosen(scores, k, MostExtreme<MoreExtreme>(scores, n, k, threads), flags);
}

struct Lower {
  bool operator()(double a, double b) const { return a < b; }
};
struct Higher {
  bool operator()(double a, double b) const { return a > b; }
};

}  // namespace

void FlagMostExtreme(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                     int32_t* flags, int threads) {
  if (k <= 0 || n == 0) return;
  const size_t passes = static_cast<uint64_t>(k) < n ? static_cast<size_t>(k) : n;
  if (direction == ScoreDirection::kHigherIsOutlying) {
    Flag<Higher>(scores, n, passes, threads, flags);
  } else {
    Flag<Lower>(scores, n, passes, threads, flags);
  }
}

bool KeepsMostExtreme(size_t n, int64_t k) {
  return k <= 0 || static_cast<uint64_t>(k) <= n / kHeapShare;
}

MostExtremeKeeper::MostExtremeKeeper(int64_t k, ScoreDirection direction)
    : k_(k <= 0 ? 0 : static_cast<size_t>(k)),
      higher_(direction == ScoreDirection::kHigherIsOutlying) {
  heap_.reserve(k_);
}

void MostExtremeKeeper::Add(const double* scores, size_t begin, size_t end) {
  if (higher_) {
    AddMostExtreme<Higher>(scores, begin, end, k_, heap_);
  } else {
    AddMostExtreme<Lower>(scores, begin, end, k_, heap_);
  }
}

void FlagKept(const double* scores, size_t n, int64_t k, std::vector<MostExtremeKeeper>& keepers,
              int32_t* flags) {
  if (k <= 0 || n == 0 || keepers.empty()) return;
  const size_t passes = static_cast<uint64_t>(k) < n ? static_cast<size_t>(k) : n;
  std::vector<const std::vector<size_t>*> parts;
  parts.reserve(keepers.size());
  for (const MostExtremeKeeper& keeper : keepers) parts.push_back(&keeper.heap_);
  const std::vector<size_t> chosen =
      keepers.front().higher_ ? MergeMostExtreme<Higher>(scores, passes, parts)
                              : MergeMostExtreme<Lower>(scores, passes, parts);
  FlagChosen(scores, passes, chosen, flags);
}

std::vector<size_t> PassOrder(const std::vector<double>& scores, ScoreDirection direction) {
  const size_t n = scores.size();
  const bool higher = direction == ScoreDirection::kHigherIsOutlying;
  std::vector<size_t> ranked;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isnan(scores[i])) ranked.push_back(i);
  }
  // Stable on the index, so equal scores (-0 and +0 too) keep index order.
  std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
    return higher ? scores[a] > scores[b] : scores[a] < scores[b];
  });
  // Each pass takes its first record not taken when that one is NaN, else
  // the next of `ranked` (whose records only such a pass takes).
  std::vector<bool> taken(n, false);
  std::vector<size_t> order;
  order.reserve(n);
  size_t first = 0;
  size_t next = 0;
  while (order.size() < n) {
    while (taken[first]) ++first;
    const size_t pick = std::isnan(scores[first]) ? first : ranked[next++];
    taken[pick] = true;
    order.push_back(pick);
  }
  return order;
}
