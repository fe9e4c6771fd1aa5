// The distributed Apriori run (count distribution) against one machine: the
// blocks' counts, sent as bytes and added up on the driver, give the very
// itemsets, supports, order and progress text of the single-machine fit,
// however the table is cut into blocks; bytes that no worker wrote are
// refused.
#include "itemsets/scoring/count_distribution_miner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_sink.h"
#include "itemsets/scoring/korvath_detectors.h"
#include "itemsets/scoring/partition_itemset_counts.h"
#include "itemsets/scoring/random_item_table.h"

namespace {

std::vector<double> RandomTable(uint32_t rows, uint32_t columns, uint32_t categories,
                                unsigned seed) {
  return scoringtest::RandomItemTable(rows, columns, categories, seed, 13);
}

// Rows [first, first + count) of a column-major table, as a block of its own.
std::vector<double> Block(const std::vector<double>& values, uint32_t rows, uint32_t columns,
                          uint32_t first, uint32_t count) {
  // Each column is repacked from stride `rows` to stride `count`. For rows = 200, first = 70 and
  // count = 1, column 2 is read from values[70 + 2 * 200] = values[470] and lands in block[2]. A
  // count of 0 gives an empty block.
  std::vector<double> block(size_t(count) * columns);
  for (uint32_t j = 0; j < columns; ++j) {
    for (uint32_t i = 0; i < count; ++i)
      block[i + size_t(j) * count] = values[first + i + size_t(j) * rows];
  }
  return block;
}

// What both ways of mining return, so that the test can compare them field by field.
struct MinedRun {
  LearnedItemsets learned;
  std::string progress;
};

// The driver and its workers, the bytes between them as they travel. With
// `merged`, the blocks' recoded transactions travel to the driver after the
// pairs and the driver counts the later levels over their merge.
MinedRun Distributed(const std::vector<double>& values, uint32_t rows, uint32_t columns,
                     double support, const std::vector<uint32_t>& cuts, bool merged) {
  std::vector<std::vector<double>> blocks;
  std::vector<TableView> views;
  // n cuts make n - 1 blocks, and two equal neighbours make a block without rows.
  for (size_t b = 0; b + 1 < cuts.size(); ++b) {
    blocks.push_back(Block(values, rows, columns, cuts[b], cuts[b + 1] - cuts[b]));
  }
  // The views point into the blocks' own storage, so `blocks` has to stay alive and unchanged
  // while they are used.
  for (size_t b = 0; b < blocks.size(); ++b) {
    views.push_back(TableView{blocks[b].data(), cuts[b + 1] - cuts[b], columns});
  }
  StringSink progress;
  CountDistributionMiner miner(support, uint64_t{1} << 32, &progress);
  miner.Begin();
  ItemSupportCounts items;
  std::string why;
  for (size_t b = 0; b < views.size(); ++b) {
    ItemSupportCounts part;
    // Every count goes through its byte form and back before it is added, so an error in either
    // direction shows up as a difference from the single machine.
    EXPECT_TRUE(ItemSupportsFromBytes(ItemSupportsToBytes(CountBlockItems(views[b])), part, why));
    if (b == 0) {
      items = part;
    } else {
      AddItemSupports(items, part);
    }
  }
  bool more = miner.AddItemSupports(items);
  std::vector<std::string> recoded;
  // Recoding has to wait for AddItemSupports, which assigns the codes. They do not change
  // afterwards, so the blocks are recoded once and serve every later level.
  for (const TableView& view : views) recoded.push_back(RecodeBlock(view, miner.ValueByCode()));
  const uint32_t itemCount = static_cast<uint32_t>(miner.ValueByCode().size());
  while (more) {
    miner.BeginLevel();
    if (miner.Level() == 2) {
      PairCounts pairs;
      // Set by hand, since AddPairCounts on the miner throws when it differs from the number of
      // frequent items.
      pairs.itemCount = itemCount;
      for (const std::string& block : recoded) {
        PairCounts part;
        EXPECT_TRUE(CountBlockPairs(block, itemCount, part, why)) << why;
        PairCounts travelled;
        EXPECT_TRUE(PairCountsFromBytes(PairCountsToBytes(part), travelled, why)) << why;
        AddPairCounts(pairs, travelled);
      }
      more = miner.AddPairCounts(pairs);
      // Swapping the list for a single merged block leaves the loop for the later levels as it is:
      // it sums over however many blocks there are. The pairs were already counted on the separate
      // blocks.
      if (merged) {
        std::string one;
        EXPECT_TRUE(MergeRecodedBlocks(
            std::vector<std::string_view>(recoded.begin(), recoded.end()), itemCount, one, why))
            << why;
        recoded = {one};
      }
    } else {
      const std::vector<uint32_t> candidates = miner.Candidates();
      // One total per candidate, in list order: 12 codes at level 3 are 4 candidates. The blocks'
      // parts can be added index by index because all of them are given the same list.
      std::vector<uint64_t> counts(candidates.size() / miner.Level(), 0);
      for (const std::string& block : recoded) {
        std::vector<uint64_t> part;
        EXPECT_TRUE(CountBlockCandidates(block, itemCount, miner.Level(), candidates, part, why))
            << why;
        std::vector<uint64_t> travelled;
        EXPECT_TRUE(CandidateCountsFromBytes(CandidateCountsToBytes(part), travelled, why));
        for (size_t c = 0; c < counts.size(); ++c) counts[c] += travelled[c];
      }
      more = miner.AddCandidateCounts(counts);
    }
  }
  return MinedRun{miner.Learned(rows, columns), progress.Text()};
}

// Runs the whole detector but keeps only the itemsets it learned and its progress text; the scores
// are dropped.
MinedRun OneMachine(std::vector<double>& values, uint32_t rows, uint32_t columns, double support) {
  StringSink progress;
  DetectorOptions options;
  options.minimumSupport = support;
  options.k = 1;
  options.progress = &progress;
  LearnedItemsets learned;
  const TableView view{values.data(), rows, columns};
  EXPECT_FALSE(DetectFpof(view, options, &learned).Refused());
  return MinedRun{learned, progress.Text()};
}

// The cuts start at 0 and must not descend, as block sizes are unsigned differences of neighbours.
struct Case {
  const char* name;
  uint32_t rows, columns, categories;
  unsigned seed;
  double support;
  std::vector<uint32_t> cuts;  // block boundaries; the last is `rows`
};

TEST(CountDistributionMiner, GivesTheSingleMachinesItemsetsAndProgressWhateverTheBlocks) {
  // The cuts put blocks of one row (70 to 71, 299 to 300) and of none (40 to 40) beside larger
  // ones. The first two cases share table and support, so they differ in the cutting alone.
  const Case cases[] = {
      {"one block", 200, 6, 4, 1, 0.05, {0, 200}},
      {"three blocks", 200, 6, 4, 1, 0.05, {0, 70, 71, 200}},
      {"seven blocks, one empty", 300, 8, 3, 2, 0.1, {0, 1, 40, 40, 99, 150, 299, 300}},
      {"deep levels", 150, 10, 2, 3, 0.02, {0, 50, 100, 150}},
      {"nothing frequent", 100, 4, 5, 4, 1.0, {0, 33, 100}},
  };
  for (const Case& c : cases) {
    std::vector<double> values = RandomTable(c.rows, c.columns, c.categories, c.seed);
    const MinedRun one = OneMachine(values, c.rows, c.columns, c.support);
    // The expected run is the same for both values: merging only changes where the later levels
    // are counted.
    for (bool merged : {false, true}) {
      const MinedRun spread = Distributed(values, c.rows, c.columns, c.support, c.cuts, merged);
      EXPECT_EQ(spread.progress, one.progress) << c.name << merged;
      EXPECT_EQ(spread.learned.records, one.learned.records) << c.name << merged;
      EXPECT_EQ(spread.learned.attributes, one.learned.attributes) << c.name << merged;
      EXPECT_EQ(spread.learned.sizes, one.learned.sizes) << c.name << merged;
      EXPECT_EQ(spread.learned.supports, one.learned.supports) << c.name << merged;
      // Vector equality also checks order, so the same itemsets found in another sequence would
      // fail here.
      EXPECT_EQ(spread.learned.items, one.learned.items) << c.name << merged;
    }
  }
}

// The blocks' recoded transactions merged are the whole table's, byte for
// byte: each distinct transaction once, its multiplicities added, in order.
TEST(CountDistributionMiner, MergedRecodedBlocksAreTheWholeTablesRecoding) {
  const uint32_t rows = 400;
  const uint32_t columns = 5;
  std::vector<double> values = RandomTable(rows, columns, 2, 6);
  const TableView whole{values.data(), rows, columns};
  std::vector<uint32_t> valueByCode;
  // No miner and no threshold here: every item gets a code in the order CountBlockItems lists it,
  // so the merge is tested apart from the miner's coding by support.
  for (const auto& [value, count] : CountBlockItems(whole).items) valueByCode.push_back(value);
  // A single row at either end and an empty block in the middle.
  const std::vector<uint32_t> cuts{0, 1, 150, 150, 399, 400};
  std::vector<std::vector<double>> blocks;
  std::vector<std::string> recoded;
  for (size_t b = 0; b + 1 < cuts.size(); ++b) {
    blocks.push_back(Block(values, rows, columns, cuts[b], cuts[b + 1] - cuts[b]));
    recoded.push_back(
        RecodeBlock(TableView{blocks.back().data(), cuts[b + 1] - cuts[b], columns}, valueByCode));
  }
  std::string merged;
  std::string why;
  const uint32_t itemCount = static_cast<uint32_t>(valueByCode.size());
  ASSERT_TRUE(MergeRecodedBlocks(std::vector<std::string_view>(recoded.begin(), recoded.end()),
                                 itemCount, merged, why))
      << why;
  // Equal bytes, not just equal counts, mean that the merged block can stand in for a recoding of
  // the whole table, as Distributed does with `merged`.
  EXPECT_EQ(merged, RecodeBlock(whole, valueByCode));
  // The bound is 1200 bytes, three for each row.
  EXPECT_LT(merged.size(), 400u * 3);  // few distinct transactions among 400 rows
}

// Malformed input is reported by a false return with the reason in `why`, not by an exception.
TEST(CountDistributionMiner, RefusesBytesNoWorkerWrote) {
  std::string why;
  ItemSupportCounts items;
  PairCounts pairs;
  std::vector<uint64_t> counts;
  const std::string cut = std::string("\x05\x02\x01", 3);  // ends inside an entry
  EXPECT_FALSE(ItemSupportsFromBytes(cut, items, why));
  EXPECT_FALSE(PairCountsFromBytes(cut, pairs, why));
  EXPECT_FALSE(CandidateCountsFromBytes(cut, counts, why));
  EXPECT_FALSE(CountBlockPairs(cut, 3, pairs, why));
  EXPECT_NE(why.find("not a recoded block"), std::string::npos);
  std::string merged;
  // Cleared so that the message looked for below must come from the merge and not from the pair
  // count above, which leaves the same words.
  why.clear();
  // The explicit length keeps the zero byte, which would otherwise end the literal and leave an
  // empty view. That first block is well formed, so the refusal has to come from the second.
  EXPECT_FALSE(MergeRecodedBlocks({std::string_view("\x00", 1), cut}, 3, merged, why));
  EXPECT_NE(why.find("not a recoded block"), std::string::npos);
  // A pair {2, 1}: its codes do not ascend.
  PairCounts backwards;
  backwards.itemCount = 3;
  // The key is 7, below 3 * 3 = 9, so it is in range and only the order of its codes can be the
  // ground for refusal.
  backwards.pairs = {{2 * 3 + 1, 4}};
  EXPECT_FALSE(PairCountsFromBytes(PairCountsToBytes(backwards), pairs, why));
  // Candidates out of order, or with a code past the frequent items.
  const std::string empty = std::string("\x00", 1);
  // Both candidates are valid alone, with ascending codes below 4; only {0, 1, 2} coming after {1,
  // 2, 3} is wrong.
  EXPECT_FALSE(CountBlockCandidates(empty, 4, 3, {1, 2, 3, 0, 1, 2}, counts, why));
  // With 3 items the highest code is 2, so code 3 is the first one out of range.
  EXPECT_FALSE(CountBlockCandidates(empty, 3, 3, {0, 1, 3}, counts, why));
  // The same empty block with a proper list is accepted, which shows that the two refusals above
  // are due to the candidates.
  EXPECT_TRUE(CountBlockCandidates(empty, 4, 3, {0, 1, 2, 0, 1, 3}, counts, why)) << why;
  // Without transactions there is still one count per candidate, each 0.
  EXPECT_EQ(counts, (std::vector<uint64_t>{0, 0}));
}

}  // namespace
