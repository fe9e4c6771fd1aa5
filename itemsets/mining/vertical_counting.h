// Vertical counting: every frequent item gets the bitset of the stored
// transactions that hold it (a transaction of multiplicity m takes m bits,
// so a popcount is a support), and a walk over a level keeps one bitset
// per depth for the itemset of its path. Two uses: growing the next level
// from sibling pairs without making candidates (what the miner does level by
// level where growing all levels at once, depth_first_growth.h, might not
// fit), and counting a level of made candidates (one AND and popcount over
// the parent's bitset and the last item's). The cost is words x pairs,
// independent of the transactions' lengths: the way for dense data, where
// scanning the transactions visits many subtrees per transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/support_histogram.h"
#include "itemsets/mining/transaction_multiset.h"

class TransactionBitsets {
 public:
  // The payload bytes the bitsets of `items` items over `transactions` need.
  static uint64_t BytesFor(const TransactionMultiset& transactions, size_t items);

  // Builds one bitset per item code below `items`; charges `budget` (not
  // owned, optional) at `level`.
  TransactionBitsets(const TransactionMultiset& transactions, size_t items,
                     MiningMemoryBudget* budget, uint32_t level);
  ~TransactionBitsets();
  TransactionBitsets(const TransactionBitsets&) = delete;
  TransactionBitsets& operator=(const TransactionBitsets&) = delete;

  size_t Words() const { return words_; }
  const uint64_t* Of(uint32_t item) const { return bits_.data() + size_t(item) * words_; }
  // Lists the nonzero words of the items whose bitsets are mostly 0, with
  // their positions (the walks below read them; the depth-first growth
  // never does, so they are made only when asked for). Charges `level`.
  void MakeSparseLists(uint32_t level);
  // The nonzero words of a sparse item's bitset, with their positions
  // (count 0 and null for an item with mostly nonzero words).
  // REQUIRES: MakeSparseLists was called.
  size_t SparseCount(uint32_t item) const { return sparseStart_[item + 1] - sparseStart_[item]; }
  const uint32_t* SparsePositions(uint32_t item) const {
    return sparsePositions_.data() + sparseStart_[item];
  }
  const uint64_t* SparseWords(uint32_t item) const {
    return sparseWords_.data() + sparseStart_[item];
  }

 private:
  MiningMemoryBudget* budget_;
  size_t words_;
  size_t items_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<size_t> sparseStart_;
  std::vector<uint32_t> sparsePositions_;
  std::vector<uint64_t> sparseWords_;
};

// Appends level k + 1 of the frequent itemsets without making candidates:
// for every (k-1)-itemset P, the bitsets of its children (the k-itemsets
// P + {c}) are packed onto the transactions of P alone (P's support in bits,
// not the whole store's), and every pair p < q of children is one AND and
// popcount over those words; P + {p, q} is appended when it reaches the
// threshold. The level is the same as candidate generation, counting and
// pruning give (a frequent itemset passes every subset test), in the same
// order. `expected` nodes are reserved at once (more may follow); the
// level is trimmed to its size. Returns that size; an empty level is not
// added. With `countOnly`, adds the supports of the level's itemsets to it
// and returns their number without touching the trie: no memory for them.
// REQUIRES: 2 <= k == trie.LevelCount(); the bitsets cover every item.
uint64_t GrowLevelBySiblingPairs(ItemsetTrie& trie, uint32_t k, TransactionBitsets& bitsets,
                                 double threshold, MiningMemoryBudget* budget, size_t expected,
                                 SupportHistogram* countOnly = nullptr);

// Sets the counter of every level-k candidate to its support.
// REQUIRES: 3 <= k == trie.LevelCount(); the bitsets cover every item.
void CountLevelByBitsets(ItemsetTrie& trie, uint32_t k, TransactionBitsets& bitsets,
                         MiningMemoryBudget* budget);
