#include "itemsets/mining/pair_counting.h"

#include <algorithm>
#include <vector>

#include "itemsets/mining/item_buckets.h"

namespace {
constexpr uint32_t kLevel = 2;
}  // namespace

void CountFrequentPairs(ItemsetTrie& trie, const TransactionMultiset& transactions,
                        double threshold, MiningMemoryBudget* budget) {
  const size_t items = trie.LevelSize(1);
  // Item by item, the entries that hold it with a later item.
  ItemBuckets buckets(transactions, items, budget, kLevel);

  std::vector<uint32_t> row;
  std::vector<uint32_t> touched;
  ReserveCharged(row, items, budget, kLevel);
  ReserveCharged(touched, items, budget, kLevel);
  row.assign(items, 0);
  trie.OpenLevel(0, kLevel);
  for (size_t i = 0; i < items; ++i) {
    trie.BeginChildren(i);
    touched.clear();
    buckets.Take(static_cast<uint32_t>(i),
                 [&](const uint32_t* later, size_t count, uint32_t multiplicity) {
                   for (size_t q = 0; q < count; ++q) {
                     const uint32_t j = later[q];
                     if (row[j] == 0) touched.push_back(j);
                     row[j] += multiplicity;
                   }
                 });
    if (touched.empty()) continue;
    // The pairs must come out ascending: sort the few touched, or sweep the
    // row when most of it was touched anyway.
    if (touched.size() * 16 < items - i) {
      std::sort(touched.begin(), touched.end());
      for (uint32_t j : touched) {
        if (static_cast<double>(row[j]) >= threshold) trie.Append(j, row[j]);
        row[j] = 0;
      }
    } else {
      for (size_t j = i + 1; j < items; ++j) {
        if (row[j] == 0) continue;
        if (static_cast<double>(row[j]) >= threshold) trie.Append(static_cast<uint32_t>(j), row[j]);
        row[j] = 0;
      }
    }
  }
  trie.CloseLevel();
  trie.TrimLastLevel();
  ReleaseCharged(row, budget);
  ReleaseCharged(touched, budget);
}
