#include "itemsets/mining/pair_counting.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/worker_threads.h"
#include "itemsets/mining/item_buckets.h"

namespace {

constexpr uint32_t kLevel = 2;

// A table of every pair's count is kept while it stays in a core's cache
// (256 KiB of counters) and no larger than the pairs the entries hold.
constexpr uint64_t kMostTableCounters = uint64_t{1} << 16;

// One walk over the stored entries without decoding them.
struct EntryWalk {
  // The 2-subsets of the entries, multiplicities counted, at most
  // UINT64_MAX (what CountSubsets gives); and the entries' pairs, each
  // entry counted once.
  uint64_t pairs = 0;
  uint64_t entryPairs = 0;
  // Where each of the shares of about as many bytes starts (an entry's
  // first byte), and the end.
  std::vector<size_t> starts;
};

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

EntryWalk WalkEntries(const TransactionMultiset& transactions, int shares) {
  EntryWalk walk;
  walk.starts.reserve(size_t(shares) + 1);
  const uint8_t* const bytes = transactions.Bytes();
  const size_t size = transactions.ByteSize();
  const uint8_t* at = bytes;
  const uint8_t* const end = bytes + size;
  walk.starts.push_back(0);
  size_t nextCut = size / size_t(shares);
  while (at < end) {
    const size_t offset = static_cast<size_t>(at - bytes);
    while (walk.starts.size() < size_t(shares) && offset >= nextCut) {
      walk.starts.push_back(offset);
      nextCut = size * walk.starts.size() / size_t(shares);
    }
    uint64_t length = 0;
    while (*at != 0) {
      at += OrderedVarintLength(*at);
      ++length;
    }
    uint32_t multiplicity = 0;
    at = GetOrderedVarint(at + 1, multiplicity);
    const uint64_t entryPairs = length * (length - (length > 0 ? 1 : 0)) / 2;
    uint64_t weighted = 0;
    walk.pairs = __builtin_mul_overflow(entryPairs, uint64_t{multiplicity}, &weighted)
                     ? UINT64_MAX
                     : SaturatingAdd(walk.pairs, weighted);
    walk.entryPairs = SaturatingAdd(walk.entryPairs, entryPairs);
  }
  while (walk.starts.size() <= size_t(shares)) walk.starts.push_back(size);
  return walk;
}

// Calls pair(i, j, support) for every frequent pair, in level order, from
// the stored transactions taken item by item (for many items, where a
// table of every pair would be large and mostly empty).
template <class Pair>
void ForEachFrequentPairByItem(size_t items, const TransactionMultiset& transactions,
                               double threshold, MiningMemoryBudget* budget, Pair&& pair) {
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

// The same from a table of every pair's count (i < j, row by row), one
// table per worker, each counting the entries of its share of the bytes;
// the tables are summed as the pairs are read out (integers: the counts do
// not depend on the split).
template <class Pair>
void ForEachFrequentPairByTable(size_t items, const TransactionMultiset& transactions,
                                const EntryWalk& walk, int workers, double threshold,
                                MiningMemoryBudget* budget, Pair&& pair) {
  const size_t counters = items * (items - 1) / 2;
  // Per item i, where its row's counter of j lies, less j.
  std::vector<ptrdiff_t> rowAt;
  std::vector<uint32_t> tables;
  std::vector<uint32_t> codes;
  ReserveCharged(rowAt, items, budget, kLevel);
  ReserveCharged(tables, counters * size_t(workers), budget, kLevel);
  ReserveCharged(codes, transactions.LongestEntry() * size_t(workers), budget, kLevel);
  for (size_t i = 0, start = 0; i < items; start += items - 1 - i, ++i) {
    rowAt.push_back(static_cast<ptrdiff_t>(start) - static_cast<ptrdiff_t>(i) - 1);
  }
  tables.resize(counters * size_t(workers));
  codes.resize(transactions.LongestEntry() * size_t(workers));
  RunOnWorkers(workers, [&](int w) {
    uint32_t* const table = tables.data() + counters * size_t(w);
    uint32_t* const entry = codes.data() + transactions.LongestEntry() * size_t(w);
    const uint8_t* at = transactions.Bytes() + walk.starts[size_t(w)];
    const uint8_t* const end = transactions.Bytes() + walk.starts[size_t(w) + 1];
    while (at < end) {
      size_t length = 0;
      uint32_t multiplicity = 0;
      at = TransactionMultiset::Read(at, entry, length, multiplicity);
      for (size_t p = 0; p + 1 < length; ++p) {
        const ptrdiff_t row = rowAt[entry[p]];
        for (size_t q = p + 1; q < length; ++q) table[row + ptrdiff_t(entry[q])] += multiplicity;
      }
    }
  });
  for (size_t i = 0, at = 0; i < items; ++i) {
    for (size_t j = i + 1; j < items; ++j, ++at) {
      uint32_t support = 0;
      for (int w = 0; w < workers; ++w) support += tables[counters * size_t(w) + at];
      if (support != 0 && static_cast<double>(support) >= threshold) {
        pair(i, static_cast<uint32_t>(j), support);
      }
    }
  }
  ReleaseCharged(rowAt, budget);
  ReleaseCharged(tables, budget);
  ReleaseCharged(codes, budget);
}

}  // namespace

void CountFrequentPairs(ItemsetTrie& trie, const TransactionMultiset& transactions,
                        double threshold, MiningMemoryBudget* budget, int threads,
                        uint64_t codesPerWorker) {
  const size_t items = trie.LevelSize(1);
  const int workers = WorkersFor(threads, transactions.TotalCodes(), codesPerWorker);
  const EntryWalk walk = WalkEntries(transactions, workers);
  // Room at once for as many pairs as can be frequent (every pair of items,
  // at most the pairs of the transactions over the threshold), where that
  // fits in half of what the budget has left: never touched beyond the
  // pairs found, and given back as the level is trimmed. Grown by moves,
  // the level's freed blocks would stay resident beside the store.
  const uint64_t limit = budget != nullptr ? budget->Limit() : UINT64_MAX;
  const uint64_t inUse = budget != nullptr ? budget->InUse() : 0;
  const uint64_t left = limit - std::min(limit, inUse);
  const uint64_t room = left / 2 / sizeof(TrieNode);
  const uint64_t everyPair = uint64_t(items) * (items - (items > 0 ? 1 : 0)) / 2;
  const uint64_t pairs =
      std::min<uint64_t>(everyPair, static_cast<uint64_t>(walk.pairs / threshold));
  trie.OpenLevel(static_cast<size_t>(std::min(pairs, room)), kLevel);
  size_t parent = 0;
  const auto append = [&](size_t i, uint32_t j, uint32_t support) {
    while (parent <= i) trie.BeginChildren(parent++);
    trie.Append(j, support);
  };
  // The tables take a quarter of the budget's room at most.
  const bool table = everyPair <= kMostTableCounters && everyPair <= walk.entryPairs &&
                     everyPair * sizeof(uint32_t) * uint64_t(workers) <= left / 4;
  if (table) {
    ForEachFrequentPairByTable(items, transactions, walk, workers, threshold, budget, append);
  } else {
    ForEachFrequentPairByItem(items, transactions, threshold, budget, append);
  }
  while (parent < items) trie.BeginChildren(parent++);
  trie.CloseLevel();
  trie.TrimLastLevel();
}
