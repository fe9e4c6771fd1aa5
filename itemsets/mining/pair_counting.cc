#include "itemsets/mining/pair_counting.h"

#include <algorithm>
#include <vector>

#include "itemsets/mining/item_buckets.h"

namespace {

constexpr uint32_t kLevel = 2;

// Calls pair(i, j, support) for every frequent pair, in level order.
template <class Pair>
void ForEachFrequentPair(size_t items, const TransactionMultiset& transactions, double threshold,
                         MiningMemoryBudget* budget, Pair&& pair) {
  // Item by item, the entries that hold it with a later item.
  ItemBuckets buckets(transactions, items, budget, kLevel);
  std::vector<uint32_t> row;
  std::vector<uint32_t> touched;
  ReserveCharged(row, items, budget, kLevel);
  ReserveCharged(touched, items, budget, kLevel);
  row.assign(items, 0);
  for (size_t i = 0; i < items; ++i) {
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
        if (static_cast<double>(row[j]) >= threshold) pair(i, j, row[j]);
        row[j] = 0;
      }
    } else {
      for (size_t j = i + 1; j < items; ++j) {
        if (row[j] == 0) continue;
        if (static_cast<double>(row[j]) >= threshold) pair(i, static_cast<uint32_t>(j), row[j]);
        row[j] = 0;
      }
    }
  }
  ReleaseCharged(row, budget);
  ReleaseCharged(touched, budget);
}

}  // namespace

void CountFrequentPairs(ItemsetTrie& trie, const TransactionMultiset& transactions,
                        double threshold, MiningMemoryBudget* budget) {
  const size_t items = trie.LevelSize(1);
  // Room at once for as many pairs as can be frequent (every pair of items,
  // at most the pairs of the transactions over the threshold), where that
  // fits in half of what the budget has left: never touched beyond the
  // pairs found, and given back as the level is trimmed. Grown by moves,
  // the level's freed blocks would stay resident beside the store.
  std::vector<uint64_t> subsets(3);
  transactions.CountSubsets(subsets);
  const uint64_t limit = budget != nullptr ? budget->Limit() : UINT64_MAX;
  const uint64_t inUse = budget != nullptr ? budget->InUse() : 0;
  const uint64_t room = (limit - std::min(limit, inUse)) / 2 / sizeof(TrieNode);
  const uint64_t pairs = std::min<uint64_t>(uint64_t(items) * (items - (items > 0 ? 1 : 0)) / 2,
                                            static_cast<uint64_t>(subsets[2] / threshold));
  trie.OpenLevel(static_cast<size_t>(std::min(pairs, room)), kLevel);
  size_t parent = 0;
  ForEachFrequentPair(items, transactions, threshold, budget,
                      [&](size_t i, uint32_t j, uint32_t support) {
                        while (parent <= i) trie.BeginChildren(parent++);
                        trie.Append(j, support);
                      });
  while (parent < items) trie.BeginChildren(parent++);
  trie.CloseLevel();
  trie.TrimLastLevel();
}
