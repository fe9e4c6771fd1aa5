#include "itemsets/supports/support_report.h"

#include <algorithm>
#include <cmath>

#include "core/interruption.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/support_threshold.h"

namespace {

// What the scoring's store takes per itemset, for a run stopped before its
// export (the store's own figure once it is there).
constexpr uint64_t kStoreBytesPerItemset = 16;

// Reads the trie between the miner's levels: the levels below the one being
// made (the root's depth) are final, so their nodes are frequent itemsets
// and their counters supports. Asks the miner to stop once they number more
// than the budget.
class LevelWatch final : public Interruption {
 public:
  LevelWatch(const AprioriMiner& miner, uint64_t maxItemsets)
      : miner_(miner), maxItemsets_(maxItemsets) {}

  bool Requested() override {
    const ItemsetTrie* trie = miner_.GetTrie();
    if (trie == nullptr || trie->Depth() == 0) return false;
    const uint32_t final = std::min(trie->LevelCount(), trie->Depth() - 1);
    for (uint32_t level = static_cast<uint32_t>(perSize_.size()) + 1; level <= final; ++level) {
      const size_t size = trie->LevelSize(level);
      const TrieNode* nodes = trie->LevelNodes(level);
      for (size_t i = 0; i < size; ++i) supports_ += nodes[i].counter;
      perSize_.push_back(size);
      itemsets_ += size;
    }
    return itemsets_ > maxItemsets_;
  }

  // The sizes done so far into `count`, the store estimated.
  void Fill(SupportCount& count) const {
    count.perSize = perSize_;
    count.itemsets = itemsets_;
    count.containedItemsets = supports_;
    count.memoryBytes = itemsets_ * (sizeof(TrieNode) + kStoreBytesPerItemset) +
                        miner_.GetTransactionCounts().MemoryBytes();
  }

 private:
  const AprioriMiner& miner_;
  uint64_t maxItemsets_;
  std::vector<uint64_t> perSize_;
  uint64_t itemsets_ = 0;
  uint64_t supports_ = 0;
};

// The itemsets the miner handed to the provider, by size.
void CountStored(const TessarAprioriDataProvider& provider, const AprioriMiner& miner,
                 SupportCount& count) {
  const FrequentItemsetList& store = provider.GetFrequentItemsets();
  count.perSize.assign(store.LargestSize(), 0);
  store.ForEach([&](const uint32_t*, size_t size, int32_t support) {
    ++count.perSize[size - 1];
    count.containedItemsets += static_cast<uint64_t>(support);
  });
  count.itemsets = store.Size();
  uint64_t nodes = 0;
  const ItemsetTrie* trie = miner.GetTrie();
  for (uint32_t level = 1; trie != nullptr && level <= trie->LevelCount(); ++level) {
    nodes += trie->LevelSize(level);
  }
  count.memoryBytes = nodes * sizeof(TrieNode) + store.MemoryBytes() +
                      miner.GetTransactionCounts().MemoryBytes();
}

uint64_t PowerOfTen(int digits) {
  uint64_t power = 1;
  for (int i = 0; i < digits; ++i) power *= 10;
  return power;
}

}  // namespace

uint64_t ReportMemoryBudget(const TableView& items, uint64_t maxItemsets) {
  constexpr uint64_t kBase = uint64_t{64} << 20;
  constexpr uint64_t kPerEntry = 16;
  constexpr uint64_t kPerItemset = 256;
  const uint64_t most = DefaultMiningMemoryBudget();
  const uint64_t entries = uint64_t{items.rows} * items.columns;
  // Saturating: a budget near 2^64 itemsets means "no limit".
  const uint64_t forItemsets =
      maxItemsets > (most - std::min(most, kBase)) / kPerItemset ? most : maxItemsets * kPerItemset;
  const uint64_t forEntries = entries > most / kPerEntry ? most : entries * kPerEntry;
  return std::min(most, kBase + forItemsets + forEntries);
}

SupportCount CountFrequentItemsets(const TableView& items, double minimumSupport,
                                   const SupportReportOptions& options) {
  SupportCount count;
  count.minimumSupport = minimumSupport;
  TessarAprioriDataProvider provider(items);
  count.memoryBudget = options.memoryBudget != 0 ? options.memoryBudget
                                                 : ReportMemoryBudget(items, options.maxItemsets);
  AprioriMiner miner(nullptr, count.memoryBudget);
  LevelWatch watch(miner, options.maxItemsets);
  miner.SetInterruption(&watch);
  try {
    miner.Run(minimumSupport, 0.0, provider);
    CountStored(provider, miner, count);  // complete, though maybe over the budget
  } catch (const RunInterrupted&) {
    watch.Fill(count);
    count.outcome = SupportCount::Outcome::kOverBudget;
  } catch (const MiningMemoryExhausted&) {
    watch.Fill(count);
    count.outcome = SupportCount::Outcome::kOverMemory;
  }
  // The trie is made right after the single items are counted, before any
  // stop: its root holds N.
  const ItemsetTrie* trie = miner.GetTrie();
  count.transactions = trie != nullptr ? trie->RootCounter() : 0;
  count.threshold = SupportThreshold(count.transactions, minimumSupport);
  return count;
}

SupportReport ReportSupports(const TableView& items, const std::vector<double>& supports,
                             const SupportReportOptions& options) {
  SupportReport report;
  report.refusal = CheckItemValues(items);
  if (report.refusal.kind != RefusalKind::kNone) return report;
  bool passed = false;
  double lowestPassed = 0;  // the lowest support that passed a budget
  for (double support : supports) {
    if (passed && support <= lowestPassed) {
      SupportCount count;
      count.minimumSupport = support;
      count.outcome = SupportCount::Outcome::kNotMined;
      report.rows.push_back(count);
      continue;
    }
    report.rows.push_back(CountFrequentItemsets(items, support, options));
    if (!report.rows.back().Complete() || report.rows.back().itemsets > options.maxItemsets) {
      lowestPassed = passed ? std::max(lowestPassed, support) : support;
      passed = true;
    }
  }
  // Rows mined before a higher support passed the budget keep their
  // figures; those not mined take N and t from any row that was.
  for (SupportCount& row : report.rows) {
    if (row.outcome != SupportCount::Outcome::kNotMined) continue;
    for (const SupportCount& mined : report.rows) {
      if (mined.outcome == SupportCount::Outcome::kNotMined) continue;
      row.transactions = mined.transactions;
      row.threshold = SupportThreshold(row.transactions, row.minimumSupport);
      break;
    }
  }
  return report;
}

double SupportForThreshold(uint32_t transactions, uint64_t threshold) {
  // The smallest d / 10^p at or above t / N, for ever more digits p; the
  // double nearest to it may fall just below and then gives t - 1.
  for (int digits = 1; digits <= 9; ++digits) {
    const uint64_t power = PowerOfTen(digits);
    const uint64_t numerator = (threshold * power + transactions - 1) / transactions;
    const double support = static_cast<double>(numerator) / static_cast<double>(power);
    if (SupportThreshold(transactions, support) == threshold) return support;
  }
  double support = static_cast<double>(threshold) / static_cast<double>(transactions);
  while (SupportThreshold(transactions, support) < threshold) support = std::nextafter(support, 2.0);
  return support;
}

SupportChoice ChooseMinimumSupport(const TableView& items, uint64_t maxItemsets,
                                   uint64_t memoryBudget) {
  SupportChoice choice;
  choice.refusal = CheckItemValues(items);
  if (choice.refusal.kind != RefusalKind::kNone) return choice;
  SupportReportOptions options;
  options.maxItemsets = maxItemsets;
  options.memoryBudget = memoryBudget;
  choice.count = CountFrequentItemsets(items, 1.0, options);
  if (!choice.count.AtMost(maxItemsets)) return choice;
  choice.found = true;
  const uint32_t transactions = choice.count.transactions;
  if (transactions == 0) return choice;  // nothing is ever frequent
  choice.minimumSupport = 1.0;
  // count(t) never grows with t: the lowest t whose count stays at most the
  // budget, count(high) known to.
  uint64_t low = 1;
  uint64_t high = transactions;
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    const double support = SupportForThreshold(transactions, middle);
    SupportCount probe = CountFrequentItemsets(items, support, options);
    if (probe.AtMost(maxItemsets)) {
      high = middle;
      choice.count = std::move(probe);
    } else {
      low = middle + 1;
    }
  }
  choice.minimumSupport = SupportForThreshold(transactions, high);
  choice.count.minimumSupport = choice.minimumSupport;
  return choice;
}
