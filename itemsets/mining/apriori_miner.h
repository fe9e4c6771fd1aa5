// AprioriMiner: level-wise Apriori over an ItemsetTrie. Reads transactions
// from an IAprioriDataProvider, mines every itemset whose support reaches
// the threshold, and hands them back to the provider level by level.
// Progress lines go to the given sink, one piece at a time.
//
// The provider is read twice: once for the single items, once at level 2,
// where the distinct recoded transactions with at least two frequent items
// are kept with their multiplicities; the later levels count from those.
// The levels from 3 on are grown at once, depth first, holding only
// frequent itemsets (depth_first_growth.h): where per-item transaction
// bitsets cost little next to the transactions (dense data), from those;
// otherwise from the stored transactions, item by item. Where that does
// not fit, level by level: from the bitsets, or by making each level's
// candidates, counting them by scanning those transactions through the
// trie and pruning them. The trie, the progress lines and the export are the
// same either way: they depend on which itemsets are frequent and on
// whether a level had candidates, not on how the supports were found.
//
// The large structures are held to a memory budget (mining_memory_budget.h):
// past it the run stops with MiningMemoryExhausted, naming the support and
// the level, and the miner's destruction releases everything.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/interruption.h"
#include "core/text_sink.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/transaction_multiset.h"

class IAprioriDataProvider;
class ItemsetTrie;
class SupportHistogram;
class TransactionBitsets;

class AprioriMiner {
 public:
  // `progress` receives the progress lines (null: none are written). The
  // miner does not own it. `memoryBudget` is in bytes.
  explicit AprioriMiner(TextSink* progress = nullptr,
                        uint64_t memoryBudget = DefaultMiningMemoryBudget());
  ~AprioriMiner();
  AprioriMiner(const AprioriMiner&) = delete;
  AprioriMiner& operator=(const AprioriMiner&) = delete;

  // Mines once with the support threshold of SupportThreshold(N,
  // minimumFrequency), N the count of non-empty transactions; the minimum
  // confidence is only printed. The provider's code tables are filled and
  // every frequent itemset (item codes) is handed to AddFrequentItemset.
  // Throws MiningMemoryExhausted past the budget.
  // REQUIRES: the provider stands at its first transaction; called at most
  // once per miner. Afterwards the provider's cursor stands wherever the
  // last level left it: rewind before reading again.
  void Run(double minimumFrequency, double minimumConfidence, IAprioriDataProvider& provider);

  // The level-2 pass: reads the provider to its end, fills the transaction
  // multiset and keeps the frequent pairs (see pair_counting.h).
  // REQUIRES: Run has created the trie.
  void CountPairs(IAprioriDataProvider& provider);

  // Asked before each level from 2 on; a requested interruption ends Run
  // with RunInterrupted. Not owned; null: never.
  void SetInterruption(Interruption* interruption) { interruption_ = interruption; }

  // Worker threads for the depth-first growth (below 1 counts as 1; 1
  // starts no thread). Every count gives the same trie, lines and refusals.
  void SetThreads(int threads) { threads_ = threads; }

  // The trie of the run (null before Run) and the distinct transactions.
  const ItemsetTrie* GetTrie() const { return trie.get(); }
  const TransactionMultiset& GetTransactionCounts() const { return transactionCounts; }

 private:
  // How the levels from 3 on are counted: chosen per level, or always one
  // way (tests force each through apriori_miner_testing.h): by scanning,
  // by bitsets depth first, by bitsets level by level, depth first from the
  // store (scanning where that does not fit).
  enum class Counting { kChoose, kScan, kBitsets, kLevelPairs, kFromStore };
  friend class AprioriMinerTesting;

  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool PreferBitsets() const;
  // Makes level k + 1 from level k; true when it has candidates.
  bool MakeLevel(uint32_t k);
  void LogCounting(char way);
  // How many nodes to make room for at once for a grown level k + 1.
  size_t LevelToReserve(uint32_t k);
  bool DepthFirstMightFit() const;
  uint64_t SuggestedThreshold() const;
  void MineLevels(uint32_t transactionCount, IAprioriDataProvider& provider);

  // Declared first: destroyed last, after everything it accounts for.
  MiningMemoryBudget budget_;
  std::unique_ptr<ItemsetTrie> trie;
  TransactionMultiset transactionCounts;
  std::unique_ptr<TransactionBitsets> bitsets_;
  TextSink* progress_;
  Interruption* interruption_ = nullptr;
  int threads_ = 1;
  Counting counting_ = Counting::kChoose;
  // Every level from 3 on was grown at level 2 (depth first).
  bool grownAhead_ = false;
  // The scanned levels' block of candidates (0: the rule of MakeLevel).
  uint64_t blockCandidates_ = 0;
  // The supports of the level counted before it is made (null when none).
  std::unique_ptr<SupportHistogram> countedLevel_;
  std::vector<uint32_t> itemSupports_;
  double threshold_ = 1.0;
  // How each level from 3 on was counted: 'S' scan, 'B' bitsets.
  char countingLog_[64] = {};
};
