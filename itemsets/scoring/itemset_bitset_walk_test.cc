#include "itemsets/scoring/itemset_bitset_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Itemset = std::vector<uint32_t>;

// The expected set: bit r of word r / 64 where row order[r] holds every item.
std::vector<uint64_t> RowsHolding(const RecordRows& rows, const std::vector<uint32_t>& order,
                                  const Itemset& items) {
  std::vector<uint64_t> bits((order.size() + 63) / 64, 0);
  for (size_t r = 0; r < order.size(); ++r) {
    const uint32_t* codes = rows.Codes(order[r]);
    const uint32_t* end = codes + rows.Length(order[r]);
    if (std::includes(codes, end, items.begin(), items.end())) bits[r / 64] |= uint64_t{1} << (r % 64);
  }
  return bits;
}

// Every itemset of up to three of the eight items, in the miner's order
// (by size, then lexicographic) or depth first (each itemset right before
// its extensions, so that a set just handed out is the next one's prefix).
std::vector<Itemset> Itemsets(bool depthFirst) {
  std::vector<Itemset> all;
  for (uint32_t mask = 1; mask < 256; ++mask) {
    Itemset items;
    for (uint32_t i = 0; i < 8; ++i) {
      if (mask >> i & 1) items.push_back(i);
    }
    if (items.size() <= 3) all.push_back(items);
  }
  std::sort(all.begin(), all.end(), [depthFirst](const Itemset& a, const Itemset& b) {
    return depthFirst || a.size() == b.size() ? a < b : a.size() < b.size();
  });
  return all;
}

// Step, started afresh at every stretch of the list as a worker of its own
// stretch would be, hands out each itemset's exact rows, trimmed to its
// non-zero words, in both orders and over a block of some rows only.
TEST(ItemsetBitsetWalkTest, StepGivesEachItemsetsRowsTrimmedFromAnyStretchStart) {
  std::mt19937_64 random(5);
  RecordRows rows;
  for (int r = 0; r < 500; ++r) {
    Itemset codes;
    // Items 6 and 7 are rare, so that some sets are empty or narrow.
    for (uint32_t i = 0; i < 8; ++i) {
      if (random() % (i < 6 ? 2 : 40) == 0) codes.push_back(i);
    }
    rows.Add(codes.data(), codes.size());
  }
  rows.Finish(false);
  std::vector<uint32_t> order;
  for (uint32_t r = 0; r < 500; r += 1 + r % 3) order.push_back(r);

  for (const bool depthFirst : {false, true}) {
    FrequentItemsetList list;
    const std::vector<Itemset> itemsets = Itemsets(depthFirst);
    for (const Itemset& items : itemsets) list.Add(items.data(), items.size(), 1);
    for (const size_t stretch : {size_t{1}, size_t{5}, itemsets.size()}) {
      ItemsetBitsetWalk walk(rows.ItemCount(), 3, 512);
      walk.Load(rows, order.data(), order.size());
      std::vector<uint64_t> out(8);
      FrequentItemsetList::Reader reader(list);
      for (size_t i = 0; reader.Next(); ++i) {
        if (i % stretch == 0) walk.Restart();
        const ItemsetBitsetWalk::Rows found = walk.Step(reader, out.data());
        const std::vector<uint64_t> expected = RowsHolding(rows, order, itemsets[i]);
        std::vector<uint64_t> got(expected.size(), 0);
        for (uint32_t w = found.lo; w < found.hi; ++w) got[w] = found.words[w - found.lo];
        EXPECT_EQ(got, expected) << "itemset " << i << ", depth first " << depthFirst;
        if (found.lo < found.hi) {
          EXPECT_NE(got[found.lo], 0u);
          EXPECT_NE(got[found.hi - 1], 0u);
          EXPECT_LE(found.words + (found.hi - found.lo), out.data() + found.used);
        } else {
          EXPECT_EQ(std::count(expected.begin(), expected.end(), 0u), long(expected.size()));
        }
      }
    }
  }
}

}  // namespace
