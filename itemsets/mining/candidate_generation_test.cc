#include "itemsets/mining/candidate_generation.h"

#include <gtest/gtest.h>

#include "itemsets/mining/trie_test_util.h"

namespace {

TEST(CandidateGenerationTest, PairTableFollowsTheFrequentItems) {
  struct Case {
    uint32_t items;
    uint32_t depth;
    size_t counters;
  } cases[] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {4, 2, 6}};
  for (const Case& c : cases) {
    ItemsetTrie trie(5);
    trie.AddFrequentItems(std::vector<uint32_t>(c.items, 5));
    GenerateCandidates(trie, 1);
    EXPECT_EQ(trie.Depth(), c.depth) << c.items;
    EXPECT_EQ(trie.pairCounts.size(), c.counters) << c.items;
    EXPECT_EQ(trie.pairCounts.capacity(), c.counters) << c.items;
    for (uint32_t count : trie.pairCounts) EXPECT_EQ(count, 0u);
  }
}

TEST(CandidateGenerationTest, PairsReachingTheThresholdBecomeNodes) {
  ItemsetTrie trie(10);
  trie.AddFrequentItems({4, 4, 4, 4});
  GenerateCandidates(trie, 1);
  // (0,1) below, (0,2) equal, (0,3) above; (1,2) equal; (1,3), (2,3) below.
  const uint32_t counts[4][4] = {{0, 2, 3, 4}, {0, 0, 3, 1}, {0, 0, 0, 2}, {}};
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = i + 1; j < 4; ++j) {
      trie.pairCounts[trie.PairRowStart(i) + (j - i - 1)] = counts[i][j];
    }
  }
  PruneInfrequent(trie, 3.0, 2);
  EXPECT_EQ(Snapshot(trie),
            (TrieContents{
                {{0}, 4}, {{0, 2}, 3}, {{0, 3}, 4}, {{1}, 4}, {{1, 2}, 3}, {{2}, 4}, {{3}, 4}}));
  EXPECT_TRUE(trie.pairCounts.empty());
  EXPECT_EQ(trie.pairCounts.capacity(), 0u);
  EXPECT_EQ(trie.Depth(), 2u);
  const uint32_t depths[] = {1, 1, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(trie.children[i].child.depth, depths[i]) << i;

  // No pair frequent: the root keeps depth 2, so the loop counts level 2 once.
  ItemsetTrie none(10);
  none.AddFrequentItems({4, 4});
  GenerateCandidates(none, 1);
  PruneInfrequent(none, 3.0, 2);
  EXPECT_EQ(none.Depth(), 2u);
  EXPECT_EQ(Snapshot(none).size(), 2u);
  GenerateCandidates(none, 2);
  EXPECT_EQ(none.Depth(), 2u);
  EXPECT_EQ(Snapshot(none).size(), 2u);
}

TrieContents ItemsAndPairs(uint32_t items, std::vector<std::vector<uint32_t>> pairs) {
  TrieContents contents;
  for (uint32_t i = 0; i < items; ++i) contents[{i}] = 9;
  for (auto& pair : pairs) contents[pair] = 5;
  return contents;
}

TEST(CandidateGenerationTest, TriplesNeedEveryPair) {
  auto trie = BuildTrie(9, ItemsAndPairs(4, {{1, 2}, {1, 3}, {2, 3}, {0, 1}}));
  GenerateCandidates(*trie, 2);
  TrieContents expected = ItemsAndPairs(4, {{1, 2}, {1, 3}, {2, 3}, {0, 1}});
  expected[{1, 2, 3}] = 0;
  EXPECT_EQ(Snapshot(*trie), expected);
  EXPECT_EQ(trie->Depth(), 3u);
  EXPECT_EQ(Find(*trie, {1})->depth, 2u);
  EXPECT_EQ(Find(*trie, {1, 2})->depth, 1u);
  EXPECT_EQ(Find(*trie, {1, 2})->children.capacity(), 1u);
  EXPECT_EQ(Find(*trie, {0})->depth, 1u);

  // Without {2,3} no candidate is made and the depth does not grow.
  auto missing = BuildTrie(9, ItemsAndPairs(4, {{1, 2}, {1, 3}}));
  GenerateCandidates(*missing, 2);
  EXPECT_EQ(Snapshot(*missing), ItemsAndPairs(4, {{1, 2}, {1, 3}}));
  EXPECT_EQ(missing->Depth(), 2u);

  // The trie holds no 3-itemset: asking for 4-item candidates does nothing.
  GenerateCandidates(*trie, 3);
  EXPECT_EQ(Snapshot(*trie), expected);
}

// Items 1..4 with all pairs, and the given 3-itemsets.
TrieContents QuadrupleBase(std::vector<std::vector<uint32_t>> triples) {
  TrieContents contents = ItemsAndPairs(5, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}});
  for (auto& triple : triples) contents[triple] = 4;
  return contents;
}

TEST(CandidateGenerationTest, SubsetTestLooksUpAllButTheJoinedItemsets) {
  const ItemSet candidate = Set({1, 2, 3, 4});
  struct Case {
    const char* name;
    std::vector<std::vector<uint32_t>> triples;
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
  EXPECT_EQ(Find(*accepted, {1})->depth, 3u);
  EXPECT_EQ(Find(*accepted, {1, 2})->depth, 2u);
  EXPECT_EQ(Find(*accepted, {1, 2, 3})->depth, 1u);
  EXPECT_EQ(Find(*accepted, {2})->depth, 2u);  // {2,3,4} got no candidate
  ASSERT_NE(Find(*accepted, {1, 2, 3, 4}), nullptr);
  EXPECT_EQ(Snapshot(*accepted).size(),
            QuadrupleBase({{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}).size() + 1);
}

TEST(CandidateGenerationTest, PruningKeepsCandidatesAtTheThresholdAndFixesDepths) {
  TrieContents contents = ItemsAndPairs(4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}});
  contents[{0, 1, 2}] = 4;  // above
  contents[{0, 1, 3}] = 3;  // equal (not a real join result; pruning does not care)
  contents[{1, 2, 3}] = 2;  // below: {1,2} and {1} lose their only level-3 path
  auto trie = BuildTrie(9, contents);
  ASSERT_EQ(trie->Depth(), 3u);
  PruneInfrequent(*trie, 3.0, 3);
  contents.erase({1, 2, 3});
  EXPECT_EQ(Snapshot(*trie), contents);
  EXPECT_EQ(Find(*trie, {1, 2})->depth, 0u);
  EXPECT_EQ(Find(*trie, {1, 2})->children.capacity(), 0u);
  EXPECT_EQ(Find(*trie, {1})->depth, 1u);
  EXPECT_EQ(Find(*trie, {0})->depth, 2u);
  EXPECT_EQ(trie->Depth(), 3u);

  // Everything removed at the level: the root falls back to depth 2.
  PruneInfrequent(*trie, 5.0, 3);
  EXPECT_EQ(Find(*trie, {0})->depth, 1u);
  EXPECT_EQ(trie->Depth(), 2u);
  EXPECT_EQ(Find(*trie, {0, 1, 2}), nullptr);
}

}  // namespace
