// LearnedTrie: the itemset trie of a Korvath fit, rebuilt from its
// LearnedItemsets (learned_itemsets.h), with the item code of every learned
// value, so that ContainedItemsets (mining/contained_itemsets.h) finds the
// itemsets a record contains in the fit's order.
//
// Building checks that the list is one a fit gives, since it may come back
// from a caller: sizes from 1 up with none skipped, distinct frequent items,
// every longer itemset made of frequent items in ascending codes, each size
// in ascending order, the prefix of each itemset an itemset one size
// smaller, and supports from 1 to the fit's record count.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/scoring/learned_itemsets.h"

class LearnedTrie {
 public:
  // The root's counter (the record count) is never read here.
  LearnedTrie() : trie_(0) {}
  LearnedTrie(const LearnedTrie&) = delete;
  LearnedTrie& operator=(const LearnedTrie&) = delete;

  // Builds the trie of `learned`; false, with the reason (ending in a line
  // break) in `why`, for a list no fit gives. Call once.
  bool Build(const LearnedItemsets& learned, std::string& why);

  const ItemsetTrie& Trie() const { return trie_; }
  // The largest support held (0 when none).
  int32_t LargestSupport() const { return largestSupport_; }

  // Replaces `codes` by the ascending codes of the values of `transaction`
  // that are learned items; the others are dropped.
  void Recode(const ItemSet& transaction, std::vector<uint32_t>& codes) const;

 private:
  // Appends the level of the `size`-itemsets that starts at itemset `first`,
  // whose items start at `item` (moved past them); returns the itemset after
  // the level, or 0 with `why` set.
  size_t AddLevel(const LearnedItemsets& learned, size_t first, size_t& item, uint32_t size,
                  std::string& why);
  // The code of a learned value + 1, or 0.
  uint32_t CodeOf(uint32_t value) const;

  ItemsetTrie trie_;
  std::vector<std::pair<uint32_t, uint32_t>> codeOfValue_;  // (value, code), by value
  std::vector<uint32_t> previous_;  // the codes of the level below, itemset after itemset
  std::vector<uint32_t> current_;
  int32_t largestSupport_ = 0;
};
