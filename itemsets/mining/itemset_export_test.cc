#include "itemsets/mining/itemset_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/gateway/frequent_itemset_list_test_util.h"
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

// Stores what the export hands over twice: by runs, as the gateway's
// provider does, and one itemset at a time.
class ListProvider final : public IAprioriDataProvider {
 public:
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override {
    ones.Add(itemset.Data(), itemset.Size(), support);
  }
  void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems, const int32_t* supports,
                           size_t count, size_t shared) override {
    runs.AddRun(prefix.Data(), prefix.Size(), lastItems, supports, count, shared);
    IAprioriDataProvider::AddFrequentItemsets(prefix, lastItems, supports, count, shared);
  }
  FrequentItemsetList runs;
  FrequentItemsetList ones;
};

// Childless nodes on several levels, parents whose itemsets share a first
// item, and a level whose first itemset shares an item with the last of
// the level before: what each run tells it shares with the itemset before
// is right, and a front-coded list stored by runs holds what one stored
// an itemset at a time holds.
TEST(ItemsetExportTest, RunsTellWhatTheyShareWithTheItemsetBefore) {
  const TrieContents general = {
      {{0}, 9},          {{1}, 9},         {{2}, 9},       {{3}, 9},       {{4}, 9},
      {{5}, 9},          {{0, 1}, 8},      {{0, 2}, 8},    {{0, 4}, 8},    {{1, 2}, 8},
      {{1, 3}, 8},       {{2, 5}, 8},      {{3, 4}, 8},    {{0, 1, 2}, 7}, {{0, 1, 4}, 7},
      {{0, 2, 4}, 6},    {{1, 2, 3}, 6},   {{1, 3, 5}, 6}, {{3, 4, 5}, 5}, {{0, 1, 2, 4}, 4},
      {{0, 2, 4, 5}, 3}, {{1, 2, 3, 5}, 2}};
  const TrieContents boundary = {{{0}, 5},    {{1}, 4},    {{2}, 3},
                                 {{0, 1}, 3}, {{0, 2}, 2}, {{0, 1, 2}, 2}};
  for (const TrieContents* contents : {&general, &boundary}) {
    auto trie = BuildTrie(9, *contents);
    TestTransactionProvider checked({});
    ExportFrequentItemsets(*trie, checked);
    EXPECT_EQ(checked.itemsets.size(), contents->size());
    if (contents == &general) {
      EXPECT_GT(checked.toldShared, 3u);
    }
    EXPECT_EQ(checked.wrongShared, 0u);

    ListProvider lists;
    ExportFrequentItemsets(*trie, lists);
    ASSERT_EQ(lists.runs.Size(), contents->size());
    FrequentItemsetList::Reader byRuns(lists.runs);
    FrequentItemsetList::Reader byOnes(lists.ones);
    while (byOnes.Next()) {
      ASSERT_TRUE(byRuns.Next());
      EXPECT_EQ(std::vector<uint32_t>(byRuns.Items(), byRuns.Items() + byRuns.Size()),
                std::vector<uint32_t>(byOnes.Items(), byOnes.Items() + byOnes.Size()));
      EXPECT_EQ(byRuns.Shared(), byOnes.Shared()) << byOnes.Index();
      EXPECT_EQ(byRuns.Support(), byOnes.Support());
    }
  }
}

// The gateway's way: a list that may be filled in pieces.
class PieceListProvider final : public IAprioriDataProvider {
 public:
  void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems, const int32_t* supports,
                           size_t count, size_t shared) override {
    list.AddRun(prefix.Data(), prefix.Size(), lastItems, supports, count, shared);
  }
  FrequentItemsetList* ListForPieces() override { return &list; }
  FrequentItemsetList list;
};

// Every itemset of up to 6 of 14 items that a hash keeps and whose every
// subset is kept (a subset's mask is smaller, so it is decided first):
// childless nodes and parents with few or many children on every level.
TrieContents HashedContents() {
  TrieContents contents;
  const uint32_t items = 14;
  for (uint32_t mask = 1; mask < (1u << items); ++mask) {
    const int size = __builtin_popcount(mask);
    if (size > 6) continue;
    bool keep = size == 1 || (mask * 2654435761u) % 10 < 8;
    for (uint32_t bit = 0; keep && size > 1 && bit < items; ++bit) {
      if ((mask >> bit & 1) == 0) continue;
      std::vector<uint32_t> subset;
      for (uint32_t b = 0; b < items; ++b) {
        if ((mask >> b & 1) && b != bit) subset.push_back(b);
      }
      keep = contents.count(subset) != 0;
    }
    if (!keep) continue;
    std::vector<uint32_t> itemset;
    for (uint32_t b = 0; b < items; ++b) {
      if (mask >> b & 1) itemset.push_back(b);
    }
    contents[itemset] = 100 - 7 * size - mask % 5;
  }
  return contents;
}

// Every subset of {0, 1, 2, 3} and of {1, 4, 5, 6}: on 4 threads, 2
// itemsets a worker, the second worker's share of level 3 ({0,2} and
// {1,2}, whose children are childless) keeps nothing, and what the next
// kept node {1,4,5} shares with the last one before ({0,1,2}: nothing)
// is less than what either neighbour's share saw.
TrieContents TwoBlocksContents() {
  TrieContents contents;
  for (const std::vector<uint32_t>& block :
       {std::vector<uint32_t>{0, 1, 2, 3}, std::vector<uint32_t>{1, 4, 5, 6}}) {
    for (uint32_t mask = 1; mask < 16; ++mask) {
      std::vector<uint32_t> itemset;
      for (uint32_t b = 0; b < 4; ++b) {
        if (mask >> b & 1) itemset.push_back(block[b]);
      }
      contents[itemset] = 100 - 7 * static_cast<uint32_t>(itemset.size());
    }
  }
  return contents;
}

// Filled straight from the trie, on one thread or on 2 to 4 in pieces as
// small as one itemset a worker, the list holds what the provider's calls
// store, and a provider without a list hears the same.
TEST(ItemsetExportTest, AListFilledOnThreadsHoldsWhatOneThreadStores) {
  for (const TrieContents& contents : {HashedContents(), TwoBlocksContents()}) {
    auto trie = BuildTrie(100, contents);
    ASSERT_GE(trie->LevelCount(), 4u);
    PieceListProvider one;
    ExportFrequentItemsets(*trie, one, 1, 1);
    ASSERT_EQ(one.list.Size(), contents.size());
    ListProvider byCalls;
    ExportFrequentItemsets(*trie, byCalls);
    EXPECT_EQ(ReadShapes(one.list), ReadShapes(byCalls.runs));
    TestTransactionProvider checked({});
    ExportFrequentItemsets(*trie, checked);
    EXPECT_EQ(checked.wrongShared, 0u);
    for (int threads = 2; threads <= 4; ++threads) {
      for (uint64_t perWorker : {uint64_t{1}, uint64_t{2}, uint64_t{7}, uint64_t{1000}}) {
        PieceListProvider many;
        ExportFrequentItemsets(*trie, many, threads, perWorker);
        EXPECT_EQ(ReadShapes(many.list), ReadShapes(one.list)) << threads << " " << perWorker;
        // A provider without such a list hears every itemset in order.
        TestTransactionProvider heard({});
        ExportFrequentItemsets(*trie, heard, threads, perWorker);
        EXPECT_EQ(heard.calls, checked.calls);
      }
    }
  }
}

}  // namespace
