/*
 * Selects the k most extreme scores of a table held in blocks, with one total order shared by its
 * three steps. ProposeExtremes cuts each block down to candidates, MergeExtremes replays the
 * passes over those candidates and reduces them to the last record chosen plus a list of NaN
 * records, and FlagAgainstCut compares each score with that record. The steps must be given the
 * same direction, and k must agree between the first two. Record numbers count from the start of
 * the table, because ties and NaN turns depend on them.
 */
#include "core/partition_extremes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Below this share of a block's records the k most extreme are kept in a
// heap while the records stream by.
constexpr size_t kHeapShare = 256;

struct Ranked {
  double score;
  uint64_t record;
};

// The selection's order on non-NaN scores (core/flag_most_extreme.cc): the
// more extreme first, -0 and +0 equal, then by index.
bool Before(const Ranked& left, const Ranked& right, ScoreDirection direction) {
  const bool higher = direction == ScoreDirection::kHigherIsOutlying;
  const bool leftFirst = higher ? left.score > right.score : left.score < right.score;
  const bool rightFirst = higher ? right.score > left.score : right.score < left.score;
  // When neither score comes first they are equal, and the index decides, so two different records
  // never compare as equivalent.
  if (leftFirst) return true;
  if (rightFirst) return false;
  return left.record < right.record;
}

// The k first of `ranked` in that order, sorted.
void KeepFirst(std::vector<Ranked>& ranked, uint64_t k, ScoreDirection direction) {
  const auto before = [direction](const Ranked& a, const Ranked& b) {
    return Before(a, b, direction);
  };
  const size_t keep = static_cast<size_t>(std::min<uint64_t>(k, ranked.size()));
  // With keep equal to the size, the nth position is end() and nothing is partitioned; the sort
  // below does all the ordering.
  std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end(),
                   before);
  ranked.resize(keep);
  std::sort(ranked.begin(), ranked.end(), before);
}

uint64_t Passes(int64_t k) { return k <= 0 ? 0 : static_cast<uint64_t>(k); }

}  // namespace

BlockExtremes ProposeExtremes(const double* scores, size_t n, uint64_t firstRecord, int64_t k,
                              ScoreDirection direction) {
  const uint64_t passes = Passes(k);
  BlockExtremes proposal;
  std::vector<Ranked> ranked;
  const auto before = [direction](const Ranked& a, const Ranked& b) {
    return Before(a, b, direction);
  };
  // Few of many: a heap of the k most extreme so far, whose top is the
  // least extreme held (as flag_most_extreme.cc does); else all, cut once.
  const bool heap = passes <= n / kHeapShare;
  // A block of 2560 records uses the heap up to k = 10 and collects everything from k = 11.
  ranked.reserve(heap ? passes : n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t record = firstRecord + i;
    if (std::isnan(scores[i])) {
      // The test uses the table's index, not i: with k = 3, a block starting at record 5 proposes
      // no NaN.
      if (record < passes) proposal.nanRecords.push_back(record);
    } else if (!heap) {
      ranked.push_back(Ranked{scores[i], record});
    } else if (ranked.size() < passes) {
      ranked.push_back(Ranked{scores[i], record});
      std::push_heap(ranked.begin(), ranked.end(), before);
    } else if (passes != 0 && before(Ranked{scores[i], record}, ranked.front())) {
      // pop_heap moves the least extreme record to the back, where the new one overwrites it.
      // Records arrive by rising index, so a tie with the top never displaces it.
      std::pop_heap(ranked.begin(), ranked.end(), before);
      ranked.back() = Ranked{scores[i], record};
      std::push_heap(ranked.begin(), ranked.end(), before);
    }
  }
  KeepFirst(ranked, passes, direction);
  for (const Ranked& r : ranked) {
    proposal.scores.push_back(r.score);
    proposal.records.push_back(r.record);
  }
  return proposal;
}

ExtremeCut MergeExtremes(const std::vector<BlockExtremes>& blocks, uint64_t records, int64_t k,
                         ScoreDirection direction) {
  // Capping at the record count leaves an unflagged record for every pass: k = 5 over 3 records
  // runs 3 passes.
  const uint64_t passes = std::min<uint64_t>(Passes(k), records);
  std::vector<Ranked> ranked;
  std::unordered_set<uint64_t> nan;
  for (const BlockExtremes& block : blocks) {
    for (size_t i = 0; i < block.records.size(); ++i) {
      ranked.push_back(Ranked{block.scores[i], block.records[i]});
    }
    nan.insert(block.nanRecords.begin(), block.nanRecords.end());
  }
  KeepFirst(ranked, passes, direction);
  // The passes themselves, over the records they can reach.
  ExtremeCut cut;
  std::unordered_set<uint64_t> flagged;
  uint64_t first = 0;
  for (uint64_t pass = 0; pass < passes; ++pass) {
    while (flagged.count(first) != 0) ++first;
    // For the lowest of {NaN, 3, NaN, 1} with k = 3, the passes take records 0, 3 and 1. The cut
    // is then score 3 at record 1, chosen is 2 and nanRecords holds only 0.
    if (nan.count(first) != 0) {
      flagged.insert(first);
      cut.nanRecords.push_back(first);
    } else {
      // ranked is sorted, so the last assignment leaves the least extreme chosen record as the
      // cut.
      const Ranked& next = ranked[cut.chosen++];
      flagged.insert(next.record);
      cut.score = next.score;
      cut.record = next.record;
    }
  }
  std::sort(cut.nanRecords.begin(), cut.nanRecords.end());
  return cut;
}

void FlagAgainstCut(const double* scores, size_t n, uint64_t firstRecord, const ExtremeCut& cut,
                    ScoreDirection direction, int32_t* flags) {
  const Ranked last{cut.score, cut.record};
  // The binary search and the forward walk below both rely on nanRecords being ascending.
  auto nan = std::lower_bound(cut.nanRecords.begin(), cut.nanRecords.end(), firstRecord);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t record = firstRecord + i;
    if (std::isnan(scores[i])) {
      while (nan != cut.nanRecords.end() && *nan < record) ++nan;
      flags[i] = nan != cut.nanRecords.end() && *nan == record ? 1 : 0;
    } else {
      // Before is strict, so the cut record itself is flagged too. Testing chosen keeps the
      // default score of 0.0 from acting as a cut.
      flags[i] = cut.chosen != 0 && !Before(last, Ranked{scores[i], record}, direction) ? 1 : 0;
    }
  }
}
