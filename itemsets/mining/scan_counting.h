// Counting the candidates of one level (k >= 3, the trie's last level) by
// scanning the stored transactions: each transaction walks the trie from the
// root, merging each node's children with its codes, and adds its
// multiplicity to every candidate it contains. Subtrees without a candidate
// are never entered. This is the fast way for sparse data (short
// transactions, many items); vertical_counting.h serves dense data. The
// miner makes such a level in blocks of first items, each block's
// candidates counted and pruned before the next is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/transaction_multiset.h"

class TrieScanCounter {
 public:
  // Prepares counting of level k, of the candidates whose first item is in
  // [firstItem, endItem) only (the others' runs are not read).
  // REQUIRES: 3 <= k == trie.LevelCount().
  TrieScanCounter(ItemsetTrie& trie, uint32_t k, MiningMemoryBudget* budget = nullptr,
                  uint32_t firstItem = 0, uint32_t endItem = UINT32_MAX);
  ~TrieScanCounter();
  TrieScanCounter(const TrieScanCounter&) = delete;
  TrieScanCounter& operator=(const TrieScanCounter&) = delete;

  // Adds `multiplicity` to every level-k candidate whose itemset is
  // contained in the transaction codes[0..count). REQUIRES: codes ascending,
  // distinct and below the number of frequent items.
  void Count(const uint32_t* codes, size_t count, uint32_t multiplicity);

 private:
  void Descend(uint32_t level, size_t index, size_t position, size_t limit);
  bool Reaches(uint32_t level, size_t index) const;

  ItemsetTrie& trie_;
  uint32_t k_;
  MiningMemoryBudget* budget_;
  uint32_t firstItem_;
  uint32_t endItem_;
  // reach_[j][i - offset_[j]]: node i of level j (1 <= j <= k - 2) has a
  // candidate below; offset_[j] is the first node below firstItem.
  std::vector<std::vector<uint8_t>> reach_;
  std::vector<size_t> offset_;
  const uint32_t* codes_ = nullptr;
  uint32_t multiplicity_ = 0;
};

// Appends level k + 1 of the frequent itemsets by making its candidates,
// counting them over every stored transaction and keeping those that reach
// the threshold, one block of first items at a time: the candidates of a
// block are bounded by about `blockCandidates` (every pair of siblings), so
// that a level of many more candidates than frequent itemsets is never
// held whole. Returns the number of candidates made (0: the level has none
// and is not added). REQUIRES: 2 <= k == trie.LevelCount().
uint64_t MakeLevelByScanInBlocks(ItemsetTrie& trie, uint32_t k,
                                 const TransactionMultiset& transactions, double threshold,
                                 MiningMemoryBudget* budget, uint64_t blockCandidates);

// Counts level k over every stored transaction.
void CountLevelByScan(ItemsetTrie& trie, uint32_t k, const TransactionMultiset& transactions,
                      MiningMemoryBudget* budget);
