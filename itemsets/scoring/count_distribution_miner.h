// CountDistributionMiner: the driver's half of a distributed Apriori run
// (count distribution, Agrawal and Shafer 1996). The workers count their
// blocks of rows (partition_itemset_counts.h); the driver adds their counts
// and keeps the only trie: it codes the frequent items, keeps the frequent
// itemsets of each level and makes the candidates of the next, once, with
// the single-machine miner's own steps (candidate_generation.h), so that
// every level holds exactly the itemsets one machine finds, in the same
// order, and the progress lines are the same text in the same order:
//
//   Begin                  the lines before the 1-item pass
//   AddItemSupports        the merged 1-item pass, up to the 2-item candidates
//   while a level was made:
//     BeginLevel           "Finding the support of the k-item candidates."
//     AddPairCounts (k = 2) or AddCandidateCounts (k >= 3, the workers
//     having counted Candidates()), through the (k+1)-item candidates
//   Learned                the frequent itemsets, as a fit learns them
//
// What crosses the network per level is therefore the candidate list to
// each worker (the frequent items, for level 2) and one count per
// candidate (per pair that occurs, for level 2) back.
//
// The trie is held to the memory budget (mining_memory_budget.h): past it a
// step throws MiningMemoryExhausted. The transaction store, which one
// machine also charges, lives on the workers here (or, merged, at most
// 32 MiB of it on the driver, which counts the later levels over it then,
// uncharged), so a budget refuses a run later than on one machine, never
// earlier.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/text_sink.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/scoring/learned_itemsets.h"
#include "itemsets/scoring/partition_itemset_counts.h"

class CountDistributionMiner {
 public:
  // `progress` (not owned; null: no lines) receives the lines.
  CountDistributionMiner(double minimumFrequency, uint64_t memoryBudget, TextSink* progress);
  CountDistributionMiner(const CountDistributionMiner&) = delete;
  CountDistributionMiner& operator=(const CountDistributionMiner&) = delete;

  void Begin();
  // Each returns true when another level is to be counted. Throws
  // std::length_error for more than 2^32 - 1 transactions, std::invalid_argument
  // for counts of another level or number of items.
  bool AddItemSupports(const ItemSupportCounts& merged);
  void BeginLevel();
  bool AddPairCounts(const PairCounts& merged);
  bool AddCandidateCounts(const std::vector<uint64_t>& merged);

  // The level counted next (2 after AddItemSupports).
  uint32_t Level() const { return k_; }
  // The item value of each frequent item's code.
  const std::vector<uint32_t>& ValueByCode() const { return valueByCode_; }
  // The candidates of the level (k >= 3): k codes each, in the trie's order.
  std::vector<uint32_t> Candidates() const;
  uint64_t TransactionCount() const { return transactions_; }

  // The frequent itemsets in the order a fit keeps them, with the table's
  // record and attribute counts.
  LearnedItemsets Learned(uint32_t records, uint32_t attributes);
  uint64_t ItemsetCount() const;
  uint32_t LargestItemset() const;

 private:
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Pruning and the next candidates, after a level's counts are in.
  bool FinishLevel();

  double minimumFrequency_;
  TextSink* progress_;
  // Declared before the trie: destroyed after it.
  MiningMemoryBudget budget_;
  std::unique_ptr<ItemsetTrie> trie_;
  std::vector<uint32_t> valueByCode_;
  uint64_t transactions_ = 0;
  double threshold_ = 1.0;
  uint32_t before_ = 0;
  uint32_t k_ = 0;
};
