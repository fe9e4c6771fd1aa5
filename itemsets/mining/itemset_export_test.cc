#include "itemsets/mining/itemset_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/test_transaction_provider.h"
#include "itemsets/mining/trie_test_util.h"

namespace {

using Calls = std::vector<std::string>;

Calls Export(const ItemsetTrie& trie) {
  TestTransactionProvider provider({});
  ExportFrequentItemsets(trie, provider);
  return provider.calls;
}

TEST(ItemsetExportTest, NoFrequentItemSendsOnlyTheEmptyItemset) {
  ItemsetTrie trie(0);
  trie.AddFrequentItems({});
  GenerateCandidates(trie, 1);
  EXPECT_EQ(Export(trie), (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 0\n"}));
}

TEST(ItemsetExportTest, ItemsWithoutPairsStillGetTheLevelTwoHeading) {
  ItemsetTrie trie(120);
  trie.AddFrequentItems({7});
  GenerateCandidates(trie, 1);
  PruneInfrequent(trie, 8.0, 2);
  EXPECT_EQ(Export(trie), (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 120\n",
                                 "Report:\nFrequent 1-item sets:\n\n", "Itemset:{0}=7",
                                 "Report:\nFrequent 2-item sets:\n\n"}));
}

TEST(ItemsetExportTest, LevelsAscendAndItemsetsComeInCodeOrder) {
  auto pairsOnly = BuildTrie(6, {{{0}, 6}, {{1}, 5}, {{2}, 4}, {{0, 1}, 3}, {{0, 2}, 2}});
  EXPECT_EQ(Export(*pairsOnly),
            (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 6\n",
                   "Report:\nFrequent 1-item sets:\n\n", "Itemset:{0}=6", "Itemset:{1}=5",
                   "Itemset:{2}=4", "Report:\nFrequent 2-item sets:\n\n", "Itemset:{0,1}=3",
                   "Itemset:{0,2}=2"}));

  // Three levels; {1,3} has no superset left and is still handed over.
  auto deeper = BuildTrie(9, {{{0}, 9},
                              {{1}, 8},
                              {{2}, 7},
                              {{3}, 6},
                              {{0, 1}, 5},
                              {{0, 1, 2}, 3},
                              {{0, 1, 3}, 2},
                              {{0, 3}, 4},
                              {{1, 2}, 5},
                              {{1, 2, 3}, 1},
                              {{1, 3}, 4}});
  EXPECT_EQ(Export(*deeper),
            (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 9\n",
                   "Report:\nFrequent 1-item sets:\n\n", "Itemset:{0}=9", "Itemset:{1}=8",
                   "Itemset:{2}=7", "Itemset:{3}=6", "Report:\nFrequent 2-item sets:\n\n",
                   "Itemset:{0,1}=5", "Itemset:{0,3}=4", "Itemset:{1,2}=5", "Itemset:{1,3}=4",
                   "Report:\nFrequent 3-item sets:\n\n", "Itemset:{0,1,2}=3", "Itemset:{0,1,3}=2",
                   "Itemset:{1,2,3}=1"}));
}

}  // namespace
