// A mining provider over an in-memory transaction table, for measuring the
// Apriori miner without any host. It delivers the table's transactions in
// order and keeps tallies of the frequent itemsets handed back; on request
// it also keeps the itemsets themselves, so that the candidate counts of
// the level-wise method can be derived from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/bench_data.h"
#include "itemsets/gateway/apriori_data_provider.h"

namespace bench {

// What a mining run handed back. Sizes are counted from 1; the empty
// itemset is never handed back.
struct MiningTally {
  uint64_t itemsets = 0;
  uint64_t sumSupports = 0;         // = the contained itemsets summed over the records
  uint64_t sumSquaredSupports = 0;  // = the contained itemsets' supports summed over the records
  double sumSupportOverSize = 0.0;  // sum of support / size (Otey's score total)
  std::vector<uint64_t> perSize;    // perSize[s]: itemsets of size s
};

class TransactionListProvider final : public IAprioriDataProvider {
 public:
  // `table` must outlive the provider. With `keepItemsets`, every itemset
  // is stored (its item codes, flat) for CandidateCounts.
  explicit TransactionListProvider(const TransactionTable& table, bool keepItemsets = false);
  ~TransactionListProvider() = default;

  int NextTransaction(ItemSet& transaction) override;
  void Rewind() override { cursor_ = 0; }
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override;
#if KORVATH_BENCH_PROVIDER_RUNS
  // A run of siblings tallied at once (kept one at a time).
  void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems, const int32_t* supports,
                           size_t count, size_t shared) override;
#endif

  const MiningTally& Tally() const { return tally_; }

  // The candidates that the level-wise method counts at every size from 2
  // on, derived from the kept itemsets: at size 2 every pair of frequent
  // items, at size k + 1 every join of two frequent k-itemsets that share
  // their first k - 1 items and whose k-subsets are all frequent. Entry s
  // of the result is the count for size s. REQUIRES: keepItemsets, a
  // finished run.
  std::vector<uint64_t> CandidateCounts() const;

 private:
  const TransactionTable& table_;
  size_t cursor_ = 0;
  bool keepItemsets_;
  MiningTally tally_;
  // Kept itemsets by size: kept_[s] holds the size-s itemsets back to back,
  // in the order handed over (ascending codes, lexicographic within a size).
  std::vector<std::vector<uint32_t>> kept_;
};

}  // namespace bench
