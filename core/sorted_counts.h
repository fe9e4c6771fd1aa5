// Counts keyed by ascending keys, as the mergeable counts of a distributed
// run hold them (entropy/partition_value_counts.h,
// itemsets/scoring/partition_itemset_counts.h): adding two such lists is
// one merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// into += from: the counts of equal keys added, the keys still ascending.
// REQUIRES: both lists ascend by key without repeats.
template <class Key>
void AddSortedCounts(std::vector<std::pair<Key, uint64_t>>& into,
                     const std::vector<std::pair<Key, uint64_t>>& from) {
  std::vector<std::pair<Key, uint64_t>> sum;
  sum.reserve(into.size() + from.size());
  size_t a = 0;
  size_t b = 0;
  while (a < into.size() || b < from.size()) {
    if (b == from.size() || (a < into.size() && into[a].first < from[b].first)) {
      sum.push_back(into[a++]);
    } else if (a == into.size() || from[b].first < into[a].first) {
      sum.push_back(from[b++]);
    } else {
      sum.emplace_back(into[a].first, into[a].second + from[b].second);
      ++a;
      ++b;
    }
  }
  into.swap(sum);
}
