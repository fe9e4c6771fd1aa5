/*
 * Checks the compact transaction store from its encoding up to its readers. The varint is tested
 * first, since sorting and merging entries as bytes relies on its order. The store and the item
 * buckets are then compared with plain standard containers filled with the same transactions, or
 * with counts worked out by hand.
 */
#include "itemsets/mining/transaction_multiset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "itemsets/mining/item_buckets.h"
#include "itemsets/mining/ordered_varint.h"

namespace {

using Codes = std::vector<uint32_t>;

// Every length of the varint, at both ends.
const uint32_t kBoundaryValues[] = {0,       1,         127,       128,        16383,
                                    16384,   2097151,   2097152,   268435455,  268435456,
                                    1u << 31, UINT32_MAX - 1, UINT32_MAX};

TEST(OrderedVarintTest, RoundTripsAndKeepsTheOrderOfTheValues) {
  for (uint32_t a : kBoundaryValues) {
    uint8_t bytesA[5];
    const size_t lengthA = PutOrderedVarint(a, bytesA) - bytesA;
    EXPECT_EQ(OrderedVarintLength(bytesA[0]), lengthA) << a;
    uint32_t back = 0;
    EXPECT_EQ(GetOrderedVarint(bytesA, back), bytesA + lengthA) << a;
    EXPECT_EQ(back, a);
    for (uint32_t b : kBoundaryValues) {
      uint8_t bytesB[5];
      const size_t lengthB = PutOrderedVarint(b, bytesB) - bytesB;
      // A tie over the shorter length counts as less only if the first encoding is shorter, so the
      // byte order is lexicographic.
      const int order = std::memcmp(bytesA, bytesB, std::min(lengthA, lengthB));
      EXPECT_EQ(order < 0 || (order == 0 && lengthA < lengthB), a < b) << a << " " << b;
    }
  }
}

std::vector<std::pair<Codes, uint32_t>> Entries(const TransactionMultiset& store) {
  std::vector<std::pair<Codes, uint32_t>> entries;
  store.ForEach([&](const uint32_t* codes, size_t length, uint32_t multiplicity) {
    entries.emplace_back(Codes(codes, codes + length), multiplicity);
  });
  return entries;
}

// The entries come back merged and in lexicographic order, a proper prefix
// first, whatever the codes' byte lengths; adding after a consolidation
// merges again.
TEST(TransactionMultisetTest, MergesAndOrdersEntriesOfEveryCodeWidth) {
  // The list holds {0, 1} three times and {5, 300} twice, so 14 transactions leave 11 entries, the
  // empty one included.
  const std::vector<Codes> added = {
      {5, 300},        {0, 1},     {5},           {5, 300, 70000},  {0, 1},
      {200, 20000000}, {5, 300},   {0, 1, 2},     {4000000000u, UINT32_MAX - 1}, {5, 299},
      {0, 1},          {127, 128}, {16383, 16384}, {}};
  TransactionMultiset store;
  std::map<Codes, uint32_t> expected;
  for (size_t i = 0; i < added.size(); ++i) {
    store.Add(added[i].data(), added[i].size());
    ++expected[added[i]];
    // The first seven are merged here, so the later {0, 1} must join an entry that already has
    // multiplicity 2.
    if (i == 6) store.Consolidate();
  }
  store.Consolidate();
  const std::vector<std::pair<Codes, uint32_t>> wanted(expected.begin(), expected.end());
  EXPECT_EQ(Entries(store), wanted);
  EXPECT_EQ(store.Size(), wanted.size());
  EXPECT_EQ(store.TotalMultiplicity(), added.size());
  size_t codes = 0;
  for (const auto& [entry, multiplicity] : wanted) codes += entry.size();
  EXPECT_EQ(store.TotalCodes(), codes);
  EXPECT_EQ(store.LongestEntry(), 3u);
}

// The subsets by size, each entry's counted once per transaction.
TEST(TransactionMultisetTest, CountsTheSubsetsOfEverySize) {
  TransactionMultiset store;
  const Codes triple = {0, 1, 2};
  const Codes pair = {5, 6};
  store.Add(triple.data(), triple.size());
  store.Add(pair.data(), pair.size());
  store.Add(triple.data(), triple.size());
  store.Consolidate();
  // Filled with 99 to show that CountSubsets clears what the vector held.
  std::vector<uint64_t> subsets(5, 99);
  store.CountSubsets(subsets);
  // Two triples and one pair: 3 empty sets, 2 * 3 + 2 = 8 single items, 2 * 3 + 1 = 7 pairs, 2
  // triples and no set of four.
  EXPECT_EQ(subsets, (std::vector<uint64_t>{3, 8, 7, 2, 0}));
}

// Taking the items in order visits, for each item, exactly the entries
// that hold it with a later code, with those codes and the multiplicity.
TEST(ItemBucketsTest, EachItemSeesTheEntriesHoldingItWithALaterCode) {
  // A fixed seed makes each run test the same transactions.
  std::mt19937 random(7);
  for (size_t items : {3u, 40u, 300u}) {
    TransactionMultiset store;
    std::map<Codes, uint32_t> entries;
    for (int t = 0; t < 400; ++t) {
      Codes codes;
      for (uint32_t c = 0; c < items; ++c) {
        // The odds fall as the items grow, so a transaction averages about one to three codes at
        // each size.
        if (random() % (items / 3 + 2) == 0) codes.push_back(c);
      }
      if (codes.empty()) continue;
      store.Add(codes.data(), codes.size());
      ++entries[codes];
    }
    store.Consolidate();
    ItemBuckets buckets(store, items, nullptr, 2);
    for (uint32_t item = 0; item < items; ++item) {
      // A multiset, because different entries can leave the same tail: {0, 1, 5} and {1, 5} both
      // give {5} after item 1.
      std::multiset<std::pair<Codes, uint32_t>> wanted;
      for (const auto& [codes, multiplicity] : entries) {
        const auto at = std::find(codes.begin(), codes.end(), item);
        if (at != codes.end() && at + 1 != codes.end()) {
          wanted.emplace(Codes(at + 1, codes.end()), multiplicity);
        }
      }
      std::multiset<std::pair<Codes, uint32_t>> seen;
      // Items 4, 9, 14 and so on are passed without a comparison; the checks of the items after
      // them show whether the entries moved on properly.
      if (item % 5 == 4) {
        buckets.Pass(item);  // moves on as a take does
        continue;
      }
      buckets.Take(item, [&](const uint32_t* later, size_t count, uint32_t multiplicity) {
        seen.emplace(Codes(later, later + count), multiplicity);
      });
      EXPECT_EQ(seen, wanted) << items << " items, item " << item;
    }
  }
}

}  // namespace
