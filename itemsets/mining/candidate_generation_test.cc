#include "itemsets/mining/candidate_generation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "itemsets/mining/pair_counting.h"
#include "itemsets/mining/transaction_multiset.h"
#include "itemsets/mining/trie_test_util.h"

namespace {

using Itemsets = std::vector<std::vector<uint32_t>>;

TEST(CandidateGenerationTest, ThePairStepRaisesTheDepthWhenThereIsAnItem) {
  for (uint32_t items : {0u, 1u, 2u, 4u}) {
    ItemsetTrie trie(5);
    trie.AddFrequentItems(std::vector<uint32_t>(items, 5));
    GenerateCandidates(trie, 1);
    EXPECT_EQ(trie.Depth(), items == 0 ? 0u : 2u) << items;
    EXPECT_EQ(trie.LevelCount(), items == 0 ? 0u : 1u) << items;
  }
}

TEST(CandidateGenerationTest, PairsReachingTheThresholdBecomeLevelTwo) {
  // Transactions over four items; multiplicities come from repeats.
  // Pair counts: (0,1) 2, (0,2) 3, (0,3) 4, (1,2) 3, (1,3) 1, (2,3) 2.
  const Itemsets transactions = {{0, 1, 2, 3}, {0, 1, 2}, {0, 2, 3}, {0, 3},
                                 {0, 3},       {1, 2},    {2},       {3}};
  TransactionMultiset store;
  for (const auto& t : transactions) store.Add(t.data(), t.size());
  store.Consolidate();
  ItemsetTrie trie(10);
  trie.AddFrequentItems({4, 4, 4, 4});
  GenerateCandidates(trie, 1);
  CountFrequentPairs(trie, store, 3.0, nullptr);
  PruneInfrequent(trie, 3.0, 2);
  EXPECT_EQ(Snapshot(trie),
            (TrieContents{
                {{0}, 4}, {{0, 2}, 3}, {{0, 3}, 4}, {{1}, 4}, {{1, 2}, 3}, {{2}, 4}, {{3}, 4}}));
  EXPECT_EQ(trie.Depth(), 2u);

  // No pair frequent: the depth stays 2 with an empty level 2, so the loop
  // counts level 2 once and generates nothing more.
  ItemsetTrie none(10);
  none.AddFrequentItems({4, 4, 4, 4});
  GenerateCandidates(none, 1);
  CountFrequentPairs(none, store, 5.0, nullptr);
  EXPECT_EQ(none.Depth(), 2u);
  EXPECT_EQ(none.LevelCount(), 1u);
  GenerateCandidates(none, 2);
  EXPECT_EQ(none.Depth(), 2u);
  EXPECT_EQ(Snapshot(none).size(), 4u);
}

TEST(CandidateGenerationTest, PairCountsMatchABruteForceCountOnRandomTransactions) {
  // Few items, or many on short transactions (counted item by item), or
  // many on long ones: a table of every pair where it stays small (300
  // items), item by item past that (400).
  struct Case {
    const char* name;
    uint32_t items;
    uint32_t longest;
  };
  const Case cases[] = {
      {"5 items", 5, 9},
      {"40 items", 40, 9},
      {"300 items, short", 300, 9},
      {"300 items, long", 300, 120},
      {"400 items, long", 400, 120},
  };
  for (const Case& c : cases) {
    std::mt19937 random(c.items);
    Itemsets transactions;
    for (int t = 0; t < 500; ++t) {
      ItemSet set;
      const uint32_t length = random() % c.longest;
      while (set.Size() < std::min(length, c.items)) set.Insert(random() % c.items);
      transactions.emplace_back(set.begin(), set.end());
    }
    TransactionMultiset store;
    for (const auto& t : transactions) store.Add(t.data(), t.size());
    store.Consolidate();
    std::vector<uint32_t> counts(size_t(c.items) * c.items, 0);
    for (const auto& t : transactions) {
      for (size_t p = 0; p < t.size(); ++p) {
        for (size_t q = p + 1; q < t.size(); ++q) ++counts[size_t(t[p]) * c.items + t[q]];
      }
    }
    for (double threshold : {1.0, 2.0, 7.0}) {
      TrieContents expected;
      for (uint32_t i = 0; i < c.items; ++i) {
        expected[{i}] = 1;
        for (uint32_t j = i + 1; j < c.items; ++j) {
          const uint32_t count = counts[size_t(i) * c.items + j];
          if (count >= threshold) expected[{i, j}] = count;
        }
      }
      // Split over up to 4 workers of at least 64 codes each.
      for (int threads = 1; threads <= 4; ++threads) {
        ItemsetTrie trie(500);
        trie.AddFrequentItems(std::vector<uint32_t>(c.items, 1));
        GenerateCandidates(trie, 1);
        CountFrequentPairs(trie, store, threshold, nullptr, threads, 64);
        EXPECT_EQ(Snapshot(trie), expected)
            << c.name << ", threshold " << threshold << ", " << threads << " threads";
      }
    }
  }
}

TrieContents ItemsAndPairs(uint32_t items, Itemsets pairs) {
  TrieContents contents;
  for (uint32_t i = 0; i < items; ++i) contents[{i}] = 9;
  for (auto& pair : pairs) contents[pair] = 5;
  return contents;
}

TEST(CandidateGenerationTest, TriplesNeedEveryPair) {
  auto trie = BuildTrie(9, ItemsAndPairs(4, {{0, 1}, {0, 2}, {1, 2}, {0, 3}}));
  const CandidateStats stats = GenerateCandidates(*trie, 2);
  EXPECT_EQ(trie->Depth(), 3u);
  // {0,1,3} and {0,2,3} lack {1,3} and {2,3}.
  TrieContents expected = ItemsAndPairs(4, {{0, 1}, {0, 2}, {1, 2}, {0, 3}});
  expected[{0, 1, 2}] = 0;
  EXPECT_EQ(Snapshot(*trie), expected);
  EXPECT_EQ(stats.candidates, 1u);
  EXPECT_EQ(stats.parents, 1u);
  EXPECT_EQ(stats.supportBound, 5u);

  auto missing = BuildTrie(9, ItemsAndPairs(4, {{0, 1}, {0, 2}, {0, 3}}));
  GenerateCandidates(*missing, 2);
  EXPECT_EQ(missing->Depth(), 2u);
  EXPECT_EQ(missing->LevelCount(), 2u);
}

TrieContents QuadrupleBase(Itemsets triples) {
  TrieContents contents = ItemsAndPairs(5, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}});
  for (auto& triple : triples) contents[triple] = 4;
  return contents;
}

TEST(CandidateGenerationTest, SubsetTestLooksUpAllButTheJoinedItemsets) {
  const ItemSet candidate = Set({1, 2, 3, 4});
  struct Case {
    const char* name;
    Itemsets triples;
    bool passes;
  } cases[] = {
      {"all present", {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}, true},
      {"without 1 missing", {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}}, false},
      {"without 2 missing", {{1, 2, 3}, {1, 2, 4}, {2, 3, 4}}, false},
      // The subsets without 3 or 4 are the joined itemsets: never looked up.
      {"joined ones absent", {{1, 3, 4}, {2, 3, 4}}, true},
  };
  for (const Case& c : cases) {
    auto trie = BuildTrie(9, QuadrupleBase(c.triples));
    EXPECT_EQ(AllSubsetsFrequent(*trie, candidate), c.passes) << c.name;
  }
  EXPECT_TRUE(AllSubsetsFrequent(*BuildTrie(9, {}), Set({5, 7})));

  // Through the join: {1,2,3} + {1,2,4} is rejected when {2,3,4} is missing.
  auto rejected = BuildTrie(9, QuadrupleBase({{1, 2, 3}, {1, 2, 4}, {1, 3, 4}}));
  GenerateCandidates(*rejected, 3);
  EXPECT_EQ(rejected->Depth(), 3u);
  EXPECT_EQ(Snapshot(*rejected), QuadrupleBase({{1, 2, 3}, {1, 2, 4}, {1, 3, 4}}));

  auto accepted = BuildTrie(9, QuadrupleBase({{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}));
  GenerateCandidates(*accepted, 3);
  EXPECT_EQ(accepted->Depth(), 4u);
  EXPECT_EQ(CounterOf(*accepted, {1, 2, 3, 4}), 0);
  EXPECT_EQ(Snapshot(*accepted).size(),
            QuadrupleBase({{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}).size() + 1);
}

// The shared look-ups of the join give exactly the candidates that joining
// every pair of siblings and testing each with AllSubsetsFrequent gives, in
// the same order.
TEST(CandidateGenerationTest, TheJoinMatchesTheLiteralSubsetTestOnRandomTries) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    const uint32_t items = 6 + seed % 5;
    const uint32_t k = 2 + seed % 4;  // the size of the final level
    // A downward-closed family: random k-itemsets with all their subsets.
    TrieContents contents;
    for (int n = 0; n < 12; ++n) {
      ItemSet set;
      while (set.Size() < k) set.Insert(random() % items);
      const std::vector<uint32_t> itemset(set.begin(), set.end());
      for (uint32_t mask = 1; mask < (1u << k); ++mask) {
        std::vector<uint32_t> subset;
        for (uint32_t b = 0; b < k; ++b) {
          if (mask & (1u << b)) subset.push_back(itemset[b]);
        }
        contents[subset] = 1 + static_cast<uint32_t>(random() % 50);
      }
    }
    for (uint32_t i = 0; i < items; ++i) contents.emplace(std::vector<uint32_t>{i}, 50);
    // The literal rule: every sibling pair, tested subset by subset.
    auto trie = BuildTrie(99, contents);
    const uint32_t depth = trie->Depth();
    TrieContents expected = contents;
    uint64_t bound = 0;
    for (const auto& [left, leftCounter] : contents) {
      if (left.size() != depth) continue;
      for (const auto& [right, rightCounter] : contents) {
        if (right.size() != depth || !(left < right) ||
            !std::equal(left.begin(), left.end() - 1, right.begin())) {
          continue;
        }
        ItemSet candidate;
        for (uint32_t item : left) candidate.Insert(item);
        candidate.Insert(right.back());
        if (AllSubsetsFrequent(*trie, candidate)) {
          expected[std::vector<uint32_t>(candidate.begin(), candidate.end())] = 0;
          bound += std::min(leftCounter, rightCounter);
        }
      }
    }
    // Counting first touches nothing and finds the same number; every pair
    // of siblings bounds it.
    const TrieContents before = Snapshot(*trie);
    const uint64_t counted = depth >= 2 ? CountCandidates(*trie, depth) : 0;
    EXPECT_EQ(Snapshot(*trie), before) << "seed " << seed;
    if (depth >= 2) {
      EXPECT_EQ(counted, expected.size() - contents.size()) << "seed " << seed;
      EXPECT_GE(CandidateBound(*trie, depth), counted) << "seed " << seed;
    }
    // Made in one block of the counted size: the same level.
    const CandidateStats stats = GenerateCandidates(*trie, depth, counted);
    EXPECT_EQ(Snapshot(*trie), expected) << "seed " << seed;
    EXPECT_EQ(stats.candidates, expected.size() - contents.size()) << "seed " << seed;
    EXPECT_EQ(stats.supportBound, bound) << "seed " << seed;
    EXPECT_EQ(trie->Depth(), stats.candidates > 0 ? depth + 1 : depth) << "seed " << seed;
  }
}

TEST(CandidateGenerationTest, PruningKeepsCandidatesAtTheThresholdAndFixesTheRuns) {
  TrieContents contents = ItemsAndPairs(4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}});
  contents[{0, 1, 2}] = 4;  // above
  contents[{0, 1, 3}] = 3;  // equal (not a real join result; pruning does not care)
  contents[{1, 2, 3}] = 2;  // below: {1,2} loses its only child
  auto trie = BuildTrie(9, contents);
  ASSERT_EQ(trie->Depth(), 3u);
  PruneInfrequent(*trie, 3.0, 3);
  contents.erase({1, 2, 3});
  EXPECT_EQ(Snapshot(*trie), contents);
  const TrieNodeRef pair12 = trie->FindItemset(Set({1, 2}));
  EXPECT_EQ(trie->ChildBegin(pair12), trie->ChildEnd(pair12));
  EXPECT_EQ(trie->Depth(), 3u);

  // Everything removed at the level: the root falls back to depth 2.
  PruneInfrequent(*trie, 5.0, 3);
  EXPECT_EQ(trie->Depth(), 2u);
  EXPECT_EQ(trie->LevelCount(), 2u);
  EXPECT_EQ(CounterOf(*trie, {0, 1, 2}), -1);
  EXPECT_EQ(trie->ChildEnd(trie->FindItemset(Set({0, 1}))), 0u);
}

// Two children of P share at least s(P + p) + s(P + q) - s(P) transactions:
// the pairs where that reaches the threshold are frequent for sure.
TEST(CandidateGenerationTest, SurelyFrequentPairsFollowFromTheSupportsAlone) {
  TrieContents contents;
  contents[{0}] = 10, contents[{1}] = 9, contents[{2}] = 8, contents[{3}] = 3;
  contents[{0, 1}] = 9, contents[{0, 2}] = 8, contents[{0, 3}] = 3;
  contents[{1, 2}] = 7, contents[{1, 3}] = 3;
  auto trie = BuildTrie(12, contents);
  EXPECT_EQ(SurelyFrequentPairs(*trie, 2, 5.0, 100), 1u);  // {0, 1, 2}: 9 + 8 - 10
  EXPECT_EQ(SurelyFrequentPairs(*trie, 2, 1.0, 100), 4u);  // every pair of siblings
  EXPECT_EQ(SurelyFrequentPairs(*trie, 2, 8.0, 100), 0u);
  EXPECT_LE(SurelyFrequentPairs(*trie, 2, 5.0, 100), CandidateBound(*trie, 2));
}

}  // namespace
