/*
 * Checks the itemset trie, and the walks and counters that run on it, against answers worked out
 * by plainer means. Small hand-made tries pin down lookup, child ranges and the level walk. The
 * randomized tests draw a seeded CountingCase, build tries from its contents and compare with
 * std::includes over sorted itemsets. Both ways of counting write into the counters of the trie
 * they are given, so each gets a freshly built one, and results are matched to expectations by
 * their place in the candidate list.
 */
#include "itemsets/mining/itemset_trie.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/mining/scan_counting.h"
#include "itemsets/mining/transaction_multiset.h"
#include "itemsets/mining/trie_test_util.h"
#include "itemsets/mining/vertical_counting.h"

namespace {

using Itemsets = std::vector<std::vector<uint32_t>>;

TEST(ItemsetTrieTest, FrequentItemsBecomeLevelOne) {
  // The constructor argument is the counter of the root, which stands for the empty itemset;
  // CounterOf(empty, {}) reads the 7 back.
  ItemsetTrie empty(7);
  empty.AddFrequentItems({});
  EXPECT_EQ(empty.Depth(), 0u);
  EXPECT_EQ(empty.LevelCount(), 0u);
  // A node is named by its level and its index within that level, so {0, 0} is the root. The extra
  // parentheses keep the comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(empty.FindItemset(Set({})), (TrieNodeRef{0, 0}));
  EXPECT_EQ(CounterOf(empty, {}), 7);
  // CounterOf gives -1 for an itemset without a node, which keeps it apart from a node whose
  // counter is 0.
  EXPECT_EQ(CounterOf(empty, {0}), -1);

  ItemsetTrie trie(9);
  trie.AddFrequentItems({2, 3, 9});
  EXPECT_EQ(trie.Depth(), 1u);
  // An item is its position in the list added, so item 2 has counter 9. The snapshot leaves out
  // the root.
  EXPECT_EQ(Snapshot(trie), (TrieContents{{{0}, 2}, {{1}, 3}, {{2}, 9}}));
  EXPECT_EQ(trie.ChildBegin({0, 0}), 0u);
  EXPECT_EQ(trie.ChildEnd({0, 0}), 3u);
  EXPECT_EQ(trie.ChildEnd({1, 2}), 0u);  // no level 2: no children
}

TEST(ItemsetTrieTest, FindItemsetReachesInnerNodesOnly) {
  // {0,1,2} is held, {0,2} is not a path.
  auto trie = BuildTrie(5, {{{0}, 5}, {{1}, 5}, {{2}, 5}, {{0, 1}, 4}, {{0, 1, 2}, 3}});
  EXPECT_EQ(CounterOf(*trie, {0, 1}), 4);
  EXPECT_EQ(CounterOf(*trie, {0, 1, 2}), 3);
  EXPECT_EQ(trie->FindChild(trie->FindItemset(Set({0, 1})), 2), trie->FindItemset(Set({0, 1, 2})));
  EXPECT_EQ(CounterOf(*trie, {0, 2}), -1);
  EXPECT_EQ(CounterOf(*trie, {1, 2}), -1);
  EXPECT_EQ(CounterOf(*trie, {3}), -1);
  // Skipping a position looks up the subset.
  const uint32_t items[] = {0, 1, 2};
  // The last argument is a position in the array, not an item, though the two coincide here.
  EXPECT_EQ(trie->FindItemset(items, 3, 1), kNoTrieNode);  // {0,2}
  EXPECT_EQ(trie->FindItemset(items, 3, 2), trie->FindItemset(Set({0, 1})));
}

TEST(ItemsetTrieTest, TheLevelWalkKeepsTheAncestorsAndTellsWhereTheyChanged) {
  auto trie = BuildTrie(9, {{{0}, 1},
                            {{1}, 1},
                            {{2}, 1},
                            {{0, 1}, 1},
                            {{0, 2}, 1},
                            {{1, 2}, 1},
                            {{0, 1, 2}, 1},
                            {{0, 2, 3}, 1},
                            {{0, 2, 4}, 1},
                            {{1, 2, 3}, 1}});
  // `index` is the node's place in level 3; `changed` is the shallowest level whose ancestor
  // differs from that of the move before.
  struct Step {
    size_t index;
    uint32_t changed;
    std::vector<uint32_t> items;
  };
  // The first move sets every level and so gives 1. From {0,1,2} to {0,2,3} item 0 stays, giving
  // 2; to {0,2,4} only the last item differs, giving 3; {1,2,3} starts at a new first item, giving
  // 1.
  const Step steps[] = {{0, 1, {0, 1, 2}}, {1, 2, {0, 2, 3}}, {2, 3, {0, 2, 4}}, {3, 1, {1, 2, 3}}};
  TrieLevelWalk walk(*trie, 3);
  for (const Step& step : steps) {
    EXPECT_EQ(walk.MoveTo(step.index), step.changed) << step.index;
    EXPECT_EQ((std::vector<uint32_t>{walk.Item(1), walk.Item(2), walk.Item(3)}), step.items)
        << step.index;
  }
  // Indices may be skipped.
  TrieLevelWalk skipping(*trie, 3);
  EXPECT_EQ(skipping.MoveTo(2), 1u);
  // Level 2 holds {0,1}, {0,2}, {1,2} in that order, so {0,2} has index 1.
  EXPECT_EQ(skipping.Ancestor(2), 1u);  // {0,2}
  EXPECT_EQ(skipping.MoveTo(3), 1u);
}

// A random prefix-closed trie over `items` items whose last level (size
// `k`) are the candidates, with counter 0, and random transactions.
struct CountingCase {
  TrieContents contents;
  Itemsets candidates;
  Itemsets transactions;
  // Runs parallel to `transactions`: entry t says how many times transaction t counts.
  std::vector<uint32_t> multiplicities;
};

// `items` must be at least `k`, or the loop drawing distinct items never ends, and at least 2,
// because items / 2 is used as a divisor.
CountingCase RandomCountingCase(uint32_t items, uint32_t k, uint32_t seed) {
  // The standard fixes this generator's output, so a seed names the same case everywhere. Adding
  // or removing a draw changes everything drawn after it.
  std::mt19937 random(seed);
  CountingCase c;
  for (uint32_t i = 0; i < items; ++i) c.contents[{i}] = 1;
  for (int n = 0; n < 300; ++n) {
    ItemSet set;
    while (set.Size() < k) set.Insert(random() % items);
    std::vector<uint32_t> itemset(set.begin(), set.end());
    // Stores the proper prefixes, such as {3,7} for {3,7,9}, so that every candidate has a full
    // path from level one. With k = 2 there is nothing to add.
    for (size_t size = 2; size < k; ++size) {
      c.contents[std::vector<uint32_t>(itemset.begin(), itemset.begin() + size)] = 1;
    }
    // Every third one stops short: a branch without candidates.
    if (n % 3 != 0) c.contents[itemset] = 0;
  }
  // Reading the candidates back from the map drops repeated draws and puts them in lexicographic
  // order.
  for (const auto& [itemset, counter] : c.contents) {
    if (itemset.size() == k) c.candidates.push_back(itemset);
  }
  for (int t = 0; t < 400; ++t) {
    ItemSet transaction;
    // With 12 items a transaction holds 1 to 6 distinct ones.
    const uint32_t length = 1 + random() % (items / 2);
    while (transaction.Size() < length) transaction.Insert(random() % items);
    c.transactions.emplace_back(transaction.begin(), transaction.end());
    c.multiplicities.push_back(1 + random() % 3);
  }
  return c;
}

std::vector<uint32_t> BruteForceCounts(const CountingCase& c) {
  std::vector<uint32_t> counts;
  for (const auto& candidate : c.candidates) {
    uint32_t count = 0;
    for (size_t t = 0; t < c.transactions.size(); ++t) {
      // std::includes needs both ranges sorted.
      if (std::includes(c.transactions[t].begin(), c.transactions[t].end(), candidate.begin(),
                        candidate.end())) {
        count += c.multiplicities[t];
      }
    }
    counts.push_back(count);
  }
  return counts;
}

std::vector<uint32_t> CandidateCounters(const ItemsetTrie& trie, const Itemsets& candidates) {
  std::vector<uint32_t> counters;
  for (const auto& candidate : candidates) {
    // Position 99 lies past the end of any candidate here, so no item is skipped. Each candidate
    // must be in the trie, as the lookup result is not checked.
    counters.push_back(trie.Counter(trie.FindItemset(candidate.data(), candidate.size(), 99)));
  }
  return counters;
}

// Wide and narrow nodes alike (the walks treat them differently), deep and
// shallow levels: both ways of counting give every candidate the summed
// multiplicities of the transactions that contain it, and nothing else.
TEST(ItemsetTrieTest, ScanAndBitsetCountingMatchABruteForceSubsetTest) {
  struct Shape {
    uint32_t items;
    uint32_t k;
  } shapes[] = {{30, 3}, {12, 4}, {10, 6}, {200, 3}};
  for (const Shape& shape : shapes) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      const CountingCase c = RandomCountingCase(shape.items, shape.k, seed);
      const std::string name = std::to_string(shape.items) + " items, k " +
                               std::to_string(shape.k) + ", seed " + std::to_string(seed);
      const std::vector<uint32_t> expected = BruteForceCounts(c);

      auto scanned = BuildTrie(100, c.contents);
      TrieScanCounter counter(*scanned, shape.k);
      for (size_t t = 0; t < c.transactions.size(); ++t) {
        // The multiplicity goes in as a weight, added to the counters of the contained candidates,
        // which start at 0.
        counter.Count(c.transactions[t].data(), c.transactions[t].size(), c.multiplicities[t]);
      }
      EXPECT_EQ(CandidateCounters(*scanned, c.candidates), expected) << name;

      TransactionMultiset store;
      for (size_t t = 0; t < c.transactions.size(); ++t) {
        // The store is given no weight, so a multiplicity of 3 becomes three equal transactions.
        for (uint32_t m = 0; m < c.multiplicities[t]; ++m) {
          store.Add(c.transactions[t].data(), c.transactions[t].size());
        }
      }
      store.Consolidate();
      auto intersected = BuildTrie(100, c.contents);
      TransactionBitsets bitsets(store, shape.items, nullptr, shape.k);
      CountLevelByBitsets(*intersected, shape.k, bitsets, nullptr);
      EXPECT_EQ(CandidateCounters(*intersected, c.candidates), expected) << name;

      // Only the candidates' counters move.
      TrieContents before = c.contents;
      TrieContents after = Snapshot(*scanned);
      // What remains are the levels above k, whose counters must still be 1.
      for (const auto& candidate : c.candidates) before.erase(candidate), after.erase(candidate);
      EXPECT_EQ(after, before) << name;
    }
  }
}

TEST(ItemsetTrieTest, ScanningSkipsSubtreesWithoutCandidatesAndShortTransactions) {
  TrieContents contents;
  for (uint32_t i = 0; i < 6; ++i) contents[{i}] = 9;
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = i + 1; j < 4; ++j) contents[{i, j}] = 8;
  }
  contents[{4, 5}] = 8;  // a branch without candidates
  const Itemsets candidates = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (const auto& candidate : candidates) contents[candidate] = 0;
  auto trie = BuildTrie(9, contents);
  TrieScanCounter counter(*trie, 3);
  const uint32_t xyz[] = {0, 1, 3};
  counter.Count(xyz, 3, 5);
  const uint32_t wxyz[] = {0, 1, 2, 3};
  counter.Count(wxyz, 4, 2);
  const uint32_t mixed[] = {1, 3, 4, 5};
  counter.Count(mixed, 4, 7);
  counter.Count(wxyz, 2, 7);  // too few codes
  // {0,1,3} gets 5 from the first transaction and 2 from the second; the others get just the 2.
  // The weights of 7 show up nowhere: {1,3,4,5} contains no candidate, and the last call passes
  // two codes.
  EXPECT_EQ(CandidateCounters(*trie, candidates), (std::vector<uint32_t>{2, 7, 2, 2}));
  EXPECT_EQ(CounterOf(*trie, {0, 1}), 8);
}

// The contained itemsets come in export order: by size, lexicographic
// within a size; exactly those whose items the transaction holds.
TEST(ItemsetTrieTest, ContainedItemsetsComeInExportOrder) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    // Seeds 1 to 4 give k = 3, 4, 2 and 3, the last over 150 items rather than 14.
    const CountingCase c = RandomCountingCase(seed == 4 ? 150 : 14, 2 + seed % 3, seed);
    TrieContents numbered = c.contents;
    uint32_t id = 0;
    for (auto& entry : numbered) entry.second = ++id;  // counters name the itemsets
    auto trie = BuildTrie(100, numbered);
    std::vector<std::pair<std::vector<uint32_t>, uint32_t>> exportOrder(numbered.begin(),
                                                                        numbered.end());
    // Comparing sizes alone is enough because the sort is stable and the map is already
    // lexicographic: {0}, {0,1}, {1} becomes {0}, {1}, {0,1}.
    std::stable_sort(exportOrder.begin(), exportOrder.end(),
                     [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
    // One object serves all transactions of a seed, so anything a ForEach call left behind would
    // show up in a later comparison.
    ContainedItemsets contained(*trie);
    for (const auto& transaction : c.transactions) {
      std::vector<std::pair<size_t, uint32_t>> expected;
      for (const auto& [itemset, counter] : exportOrder) {
        if (std::includes(transaction.begin(), transaction.end(), itemset.begin(), itemset.end())) {
          expected.emplace_back(itemset.size(), counter);
        }
      }
      std::vector<std::pair<size_t, uint32_t>> visited;
      contained.ForEach(transaction.data(), transaction.size(), [&](size_t size, uint32_t counter) {
        visited.emplace_back(size, counter);
      });
      ASSERT_EQ(visited, expected) << "seed " << seed;
    }
  }
}

}  // namespace
