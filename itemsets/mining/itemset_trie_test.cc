#include "itemsets/mining/itemset_trie.h"

#include <gtest/gtest.h>

#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/trie_test_util.h"

namespace {

TEST(ItemsetTrieTest, FrequentItemsBecomeRootChildren) {
  ItemsetTrie empty(7);
  empty.AddFrequentItems({});
  EXPECT_EQ(empty.Depth(), 0u);
  ASSERT_EQ(Find(empty, {}), &empty);
  EXPECT_EQ(Find(empty, {})->counter, 7u);
  EXPECT_EQ(Find(empty, {0}), nullptr);

  ItemsetTrie trie(9);
  trie.AddFrequentItems({2, 3, 9});
  EXPECT_EQ(trie.Depth(), 1u);
  EXPECT_EQ(Snapshot(trie), (TrieContents{{{0}, 2}, {{1}, 3}, {{2}, 9}}));
}

TEST(ItemsetTrieTest, FindItemsetReachesInnerNodesOnly) {
  // {0,1,2} is held, {0,2} is not a path.
  auto trie = BuildTrie(5, {{{0}, 5}, {{1}, 5}, {{2}, 5}, {{0, 1}, 4}, {{0, 1, 2}, 3}});
  ASSERT_NE(Find(*trie, {0, 1}), nullptr);
  EXPECT_EQ(Find(*trie, {0, 1})->counter, 4u);
  EXPECT_EQ(Find(*trie, {0, 1, 2})->counter, 3u);
  EXPECT_EQ(&Find(*trie, {0, 1})->children[0].child, Find(*trie, {0, 1, 2}));
  EXPECT_EQ(Find(*trie, {0, 2}), nullptr);
  EXPECT_EQ(Find(*trie, {1, 2}), nullptr);
  EXPECT_EQ(Find(*trie, {3}), nullptr);
  // Skipping a position looks up the subset.
  const uint32_t items[] = {0, 1, 2};
  EXPECT_EQ(trie->FindItemset(items, 3, 1), nullptr);  // {0,2}
  EXPECT_EQ(trie->FindItemset(items, 3, 2), Find(*trie, {0, 1}));
}

TEST(ItemsetTrieTest, CountsPairsInTheTableWithMultiplicity) {
  ItemsetTrie trie(10);
  trie.AddFrequentItems({5, 5, 5, 5});
  BuildPairTable(trie);
  const uint32_t triple[] = {0, 2, 3};
  trie.CountTransaction(triple, 3, 2, 5);
  trie.CountTransaction(triple, 1, 2, 100);    // one code: no pair
  trie.CountTransaction(triple + 1, 2, 2, 1);  // (2, 3)
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = i + 1; j < 4; ++j) {
      const uint32_t expected = (i == 0 && j == 2) || (i == 0 && j == 3) ? 5
                                : (i == 2 && j == 3)                     ? 6
                                                                         : 0;
      EXPECT_EQ(trie.PairCount(i, j), expected) << i << "," << j;
    }
  }
  // The items' own counters are not touched at level 2.
  EXPECT_EQ(Snapshot(trie), (TrieContents{{{0}, 5}, {{1}, 5}, {{2}, 5}, {{3}, 5}}));
}

// Level 3 candidates (counter 0) under all frequent pairs of 0..3, plus a
// branch {4,5} that holds no candidate and must not be entered.
std::unique_ptr<ItemsetTrie> LevelThreeTrie() {
  TrieContents contents;
  for (uint32_t i = 0; i < 6; ++i) contents[{i}] = 9;
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = i + 1; j < 4; ++j) contents[{i, j}] = 8;
  }
  contents[{4, 5}] = 8;
  for (const auto& candidate :
       std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}) {
    contents[candidate] = 0;
  }
  return BuildTrie(9, contents);
}

TEST(ItemsetTrieTest, CountsTriplesOncePerContainedCandidate) {
  auto trie = LevelThreeTrie();
  ASSERT_EQ(trie->Depth(), 3u);
  TrieContents expected = Snapshot(*trie);

  const uint32_t xyz[] = {0, 1, 3};
  trie->CountTransaction(xyz, 3, 3, 5);
  expected[{0, 1, 3}] += 5;
  EXPECT_EQ(Snapshot(*trie), expected);

  // Four codes: every one of the four candidates gains once.
  const uint32_t wxyz[] = {0, 1, 2, 3};
  trie->CountTransaction(wxyz, 4, 3, 2);
  for (const auto& candidate :
       std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}) {
    expected[candidate] += 2;
  }
  EXPECT_EQ(Snapshot(*trie), expected);

  // Codes in the candidate-free branch and in several at once; too few codes.
  const uint32_t mixed[] = {1, 3, 4, 5};
  trie->CountTransaction(mixed, 4, 3, 7);
  trie->CountTransaction(wxyz, 2, 3, 7);
  EXPECT_EQ(Snapshot(*trie), expected);
}

TEST(ItemsetTrieTest, ClearChildrenEmptiesTheSubtree) {
  auto trie = LevelThreeTrie();
  TrieNode& zero = trie->children[0].child;
  zero.ClearChildren();
  EXPECT_TRUE(zero.children.empty());
  EXPECT_EQ(zero.children.capacity(), 0u);
  EXPECT_EQ(Find(*trie, {0, 1}), nullptr);
  EXPECT_NE(Find(*trie, {1, 2, 3}), nullptr);
}

}  // namespace

namespace {

// Wide and narrow nodes alike (the counting walks them differently): every
// level-3 candidate of a 30-item trie gains exactly the multiplicities of
// the transactions that contain it.
TEST(ItemsetTrieTest, CountsLikeABruteForceSubsetTest) {
  TrieContents contents;
  std::vector<std::vector<uint32_t>> candidates;
  for (uint32_t i = 0; i < 30; ++i) {
    contents[{i}] = 1;
    for (uint32_t j = i + 1; j < 30; ++j) {
      contents[{i, j}] = 1;
      for (uint32_t l = j + 1; l < 30; ++l) {
        if ((i + j + l) % 3 == 0) continue;
        contents[{i, j, l}] = 0;
        candidates.push_back({i, j, l});
      }
    }
  }
  auto trie = BuildTrie(100, contents);
  std::vector<uint32_t> expected(candidates.size(), 0);

  uint32_t state = 12345;
  auto next = [&state]() { return state = state * 1103515245u + 12345u, state >> 8; };
  for (int t = 0; t < 400; ++t) {
    ItemSet transaction;
    const uint32_t length = 1 + next() % 14;
    while (transaction.Size() < length) transaction.Insert(next() % 30);
    const uint32_t multiplicity = 1 + next() % 3;
    trie->CountTransaction(transaction.Data(), transaction.Size(), 3, multiplicity);
    for (size_t c = 0; c < candidates.size(); ++c) {
      if (transaction.Contains(candidates[c][0]) && transaction.Contains(candidates[c][1]) &&
          transaction.Contains(candidates[c][2])) {
        expected[c] += multiplicity;
      }
    }
  }
  for (size_t c = 0; c < candidates.size(); ++c) {
    const TrieNode* node = trie->FindItemset(candidates[c].data(), 3, 3);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->counter, expected[c])
        << candidates[c][0] << "," << candidates[c][1] << "," << candidates[c][2];
  }
  EXPECT_EQ(Find(*trie, {0, 1})->counter, 1u);  // levels above are not counted
}

}  // namespace
