// AprioriMiner: level-wise Apriori over an ItemsetTrie. Reads transactions
// from an IAprioriDataProvider, mines every itemset whose support reaches
// the threshold, and hands them back to the provider level by level.
// Progress lines go to standard output (or the given stream), each line end
// flushed.
//
// The provider is read twice: once for the single items, once at level 2,
// where the distinct recoded transactions with at least two frequent items
// are kept with their multiplicities; the later levels count from those.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "itemsets/mining/transaction_multiset.h"

class IAprioriDataProvider;
class ItemsetTrie;

class AprioriMiner {
 public:
  // `progress` receives the progress lines (standard output by default;
  // null: none are written). The miner does not own it.
  explicit AprioriMiner(std::FILE* progress = stdout);
  ~AprioriMiner();
  AprioriMiner(const AprioriMiner&) = delete;
  AprioriMiner& operator=(const AprioriMiner&) = delete;

  // Mines once with the support threshold of SupportThreshold(N,
  // minimumFrequency), N the count of non-empty transactions; the minimum
  // confidence is only printed. The provider's code tables are filled and
  // every frequent itemset (item codes) is handed to AddFrequentItemset.
  // REQUIRES: the provider stands at its first transaction; called at most
  // once per miner. Afterwards the provider's cursor stands wherever the
  // last level left it: rewind before reading again.
  void Run(double minimumFrequency, double minimumConfidence, IAprioriDataProvider& provider);

  // One counting pass over the k-item candidates. At k = 2 reads the
  // provider to its end and fills the transaction multiset first.
  // REQUIRES: Run has created the trie and the level's candidates.
  void CountSupports(uint32_t k, IAprioriDataProvider& provider);

  // The trie of the run (null before Run) and the distinct transactions.
  const ItemsetTrie* GetTrie() const { return trie.get(); }
  const TransactionMultiset& GetTransactionCounts() const { return transactionCounts; }

 private:
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::unique_ptr<ItemsetTrie> trie;
  TransactionMultiset transactionCounts;
  std::FILE* progress_;
};
