// How many of the itemsets counted so far reach each support: what a run
// that passed its memory budget can say about the supports that might fit.
// Every itemset frequent at a higher threshold is among those counted (for
// the levels counted), so if they alone pass the budget at a threshold, so
// does every lower one: the lowest threshold at which they fit is a lower
// bound of what fits, and the levels not counted yet can only need more.
//
// Exact for up to 2^20 transactions; above, the supports are binned (a
// bin's low edge counts exactly, the bound moves to the edge below).
#pragma once

#include <cstdint>
#include <vector>

#include "itemsets/mining/itemset_trie.h"

class SupportHistogram {
 public:
  // Supports from 0 to `transactions`.
  explicit SupportHistogram(uint32_t transactions);

  void Add(uint32_t support) { ++bins_[support / width_]; }
  // Every node held in the trie's levels 1 to `levels` (an open level's too).
  void AddTrie(const ItemsetTrie& trie, uint32_t levels);
  // Adds another histogram's counts. REQUIRES: made for as many transactions.
  void Merge(const SupportHistogram& other);

  // The lowest threshold t' > `threshold` below which the counted itemsets
  // at `bytesPerItemset` each, with `fixedBytes` besides, pass `budget`
  // (transactions + 1 when none fits).
  uint64_t LowestFitting(uint64_t threshold, uint64_t bytesPerItemset, uint64_t fixedBytes,
                         uint64_t budget) const;

 private:
  uint32_t transactions_;
  uint32_t width_;
  std::vector<uint64_t> bins_;
};
