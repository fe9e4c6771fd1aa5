#include "itemsets/mining/pair_counting.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint32_t kLevel = 2;
}  // namespace

void CountFrequentPairs(ItemsetTrie& trie, const TransactionMultiset& transactions,
                        double threshold, MiningMemoryBudget* budget) {
  const size_t items = trie.LevelSize(1);
  // Where each item occurs with a later item: entry runs by item (the
  // item's place in the entry is searched again, not stored: it would
  // double these runs, the largest block of the pass).
  std::vector<size_t> runStart;
  ReserveCharged(runStart, items + 1, budget, kLevel);
  runStart.assign(items + 1, 0);
  size_t occurrences = 0;
  for (size_t e = 0; e < transactions.Size(); ++e) {
    const uint32_t* codes = transactions.Codes(e);
    const size_t length = transactions.Length(e);
    for (size_t p = 0; p + 1 < length; ++p) ++runStart[codes[p] + 1];
    occurrences += length == 0 ? 0 : length - 1;
  }
  for (size_t i = 0; i < items; ++i) runStart[i + 1] += runStart[i];
  std::vector<uint32_t> entryOf;
  ReserveCharged(entryOf, occurrences, budget, kLevel);
  entryOf.resize(occurrences);
  {
    std::vector<size_t> next(runStart.begin(), runStart.end() - 1);
    for (size_t e = 0; e < transactions.Size(); ++e) {
      const uint32_t* codes = transactions.Codes(e);
      const size_t length = transactions.Length(e);
      for (size_t p = 0; p + 1 < length; ++p) {
        entryOf[next[codes[p]]++] = static_cast<uint32_t>(e);
      }
    }
  }

  std::vector<uint32_t> row;
  std::vector<uint32_t> touched;
  ReserveCharged(row, items, budget, kLevel);
  ReserveCharged(touched, items, budget, kLevel);
  row.assign(items, 0);
  trie.OpenLevel(0, kLevel);
  for (size_t i = 0; i < items; ++i) {
    trie.BeginChildren(i);
    touched.clear();
    for (size_t at = runStart[i]; at < runStart[i + 1]; ++at) {
      const uint32_t e = entryOf[at];
      const uint32_t* codes = transactions.Codes(e);
      const size_t length = transactions.Length(e);
      const uint32_t multiplicity = transactions.Multiplicity(e);
      const size_t position = std::lower_bound(codes, codes + length, i) - codes;
      for (size_t q = position + 1; q < length; ++q) {
        const uint32_t j = codes[q];
        if (row[j] == 0) touched.push_back(j);
        row[j] += multiplicity;
      }
    }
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
  ReleaseCharged(entryOf, budget);
  ReleaseCharged(runStart, budget);
}
