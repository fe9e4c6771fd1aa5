/*
 * Finds the smallest infrequent combinations of a record's values by testing them against the set
 * of learned itemsets. The constructor sorts each itemset into that set; Explain first derives the
 * count per size by subtraction, then enumerates combinations size by size through
 * NextCombination. Supports are counted only for the combinations found, since the learned list
 * holds none for them.
 */
#include "explain/otey_explanation.h"

#include <algorithm>
#include <cmath>

#include "explain/outlying_rank.h"
#include "itemsets/scoring/otey_scoring.h"

namespace {

// Moves `chosen` (ascending positions below n) to the next combination of
// its size in lexicographic order; false after the last.
bool NextCombination(std::vector<size_t>& chosen, size_t n) {
  const size_t t = chosen.size();
  for (size_t i = t; i-- > 0;) {
    // Position i can reach at most n - t + i. With n = 4, {0, 3} cannot move its last position, so
    // it becomes {1, 2}.
    if (chosen[i] < n - t + i) {
      ++chosen[i];
      for (size_t j = i + 1; j < t; ++j) chosen[j] = chosen[j - 1] + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

OteyExplainer::OteyExplainer(const LearnedItemsets& learned, const TableView& table,
                             const std::vector<double>& scores)
    : learned_(learned), table_(table), scores_(scores), supports_(table) {
  if (!scores.empty()) ranks_ = OutlyingRanks(scores, ScoreDirection::kHigherIsOutlying);
  size_t start = 0;
  for (const uint32_t size : learned.sizes) {
    std::vector<uint32_t> items(learned.items.begin() + static_cast<std::ptrdiff_t>(start),
                                learned.items.begin() + static_cast<std::ptrdiff_t>(start + size));
    std::sort(items.begin(), items.end());
    frequent_.insert(std::move(items));
    start += size;
  }
}

OteyExplanation OteyExplainer::Explain(uint32_t record, size_t subsetLimit) {
  OteyExplanation explanation;
  explanation.record = record;
  explanation.items = RecordItems(table_, record);
  explanation.score = scores_.empty() ? std::nan("") : scores_[record];
  if (!ranks_.empty()) explanation.rank = ranks_[record];
  const std::vector<uint32_t>& items = explanation.items;

  // The score's counts: every frequent itemset is a subset of some size.
  const int32_t m = static_cast<int32_t>(learned_.attributes);
  // Counts over all M columns: with M = 2 it starts as {2, 1}, and a record {1, 4} containing
  // frequent {1} and {4} is left with {0, 1}. Missing entries therefore add to these counts,
  // though the search below never sees them.
  explanation.infrequent = OteySubsetCounts(m);
  for (const std::vector<uint32_t>& itemset : frequent_) {
    if (itemset.size() <= explanation.infrequent.size() &&
        std::includes(items.begin(), items.end(), itemset.begin(), itemset.end())) {
      --explanation.infrequent[itemset.size() - 1];
    }
  }

  // Size by size, the first size with an infrequent combination of its own
  // values; every smaller combination is then frequent.
  uint64_t looked = 0;
  std::vector<ItemsetSupport> found;
  for (size_t t = 1; t <= items.size() && found.empty(); ++t) {
    std::vector<size_t> chosen(t);
    for (size_t i = 0; i < t; ++i) chosen[i] = i;
    std::vector<uint32_t> subset(t);
    do {
      if (++looked > kSubsetsLooked) {
        // Drops whatever was found at this size and leaves smallestSize 0; the counts, score and
        // rank are already set.
        explanation.enumerated = false;
        return explanation;
      }
      // Items and positions both ascend, so the subset is sorted like the keys of frequent_.
      for (size_t i = 0; i < t; ++i) subset[i] = items[chosen[i]];
      if (frequent_.count(subset) == 0) found.push_back(ItemsetSupport{subset, 0});
    } while (NextCombination(chosen, items.size()));
    if (!found.empty()) explanation.smallestSize = static_cast<uint32_t>(t);
  }
  // Taken before the cut to subsetLimit, so it counts them all.
  explanation.smallestCount = found.size();
  for (ItemsetSupport& subset : found) subset.support = supports_.Support(subset.items);
  std::stable_sort(found.begin(), found.end(), [](const ItemsetSupport& a, const ItemsetSupport& b) {
    return a.support < b.support;
  });
  if (found.size() > subsetLimit) found.resize(subsetLimit);
  explanation.subsets = std::move(found);
  return explanation;
}
