// AVF's value counts over blocks of rows: added up, they are the counts the
// single-machine fit learns, however the table is cut; an entry that is no
// code is named at its row in the whole table.
#include "entropy/partition_value_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "entropy/code_block_avf.h"
#include "entropy/learned_avf_scoring.h"
#include "entropy/selbrin_detectors.h"

namespace {

// Cuts the column-major table at the given row numbers, counts each piece, sends the counts
// through their byte form and adds them up. Each neighbouring pair in cuts is one block, so 250,
// 250 makes a block without rows.
LearnedValueCounts OverBlocks(const std::vector<double>& values, uint32_t rows, uint32_t columns,
                              const std::vector<uint32_t>& cuts) {
  PartitionValueCounts sum;
  for (size_t b = 0; b + 1 < cuts.size(); ++b) {
    const uint32_t count = cuts[b + 1] - cuts[b];
    std::vector<double> block(size_t(count) * columns);
    for (uint32_t j = 0; j < columns; ++j) {
      // Both tables are stored by column but with different column lengths: count in the block,
      // rows in the whole table.
      for (uint32_t i = 0; i < count; ++i)
        block[i + size_t(j) * count] = values[cuts[b] + i + size_t(j) * rows];
    }
    PartitionValueCounts part;
    EXPECT_EQ(CountBlockValues(TableView{block.data(), count, columns}, cuts[b], part).refusal.kind,
              RefusalKind::kNone);
    PartitionValueCounts travelled;
    std::string why;
    EXPECT_TRUE(ValueCountsFromBytes(ValueCountsToBytes(part), travelled, why)) << why;
    // The first block's counts are copied rather than added, since AddValueCounts walks the
    // attributes that the target already has.
    if (b == 0) {
      sum = travelled;
    } else {
      AddValueCounts(sum, travelled);
    }
  }
  LearnedValueCounts learned;
  std::string why;
  EXPECT_TRUE(LearnMergedValueCounts(sum, learned, why)) << why;
  return learned;
}

TEST(PartitionValueCounts, AddUpToTheSingleMachineFitsCounts) {
  const uint32_t rows = 500;
  const uint32_t columns = 5;
  std::mt19937 random(3);
  std::vector<double> values(size_t(rows) * columns);
  // Entries are stored by column and 500 is a multiple of 5, so e % columns equals the row number
  // modulo 5. The large multiples of 1e7 thus fall in every fifth row of each column, among the
  // small fractions from -2.5 to 3.5.
  for (size_t e = 0; e < values.size(); ++e) {
    const unsigned draw = random() % 50;
    // Codes near 0 and far apart (a hashed table), fractions and NaNs.
    values[e] = draw == 0          ? std::numeric_limits<double>::quiet_NaN()
                : draw == 1        ? -2e9
                : e % columns == 4 ? draw * 1e7
                                   : (draw % 7) - 2.5;
  }
  DetectorOptions options;
  options.k = 1;
  LearnedValueCounts one;
  ASSERT_FALSE(DetectAvf(TableView{values.data(), rows, columns}, options, &one).Refused());
  // One block of everything, then a cut with single rows at both ends and an empty block in the
  // middle.
  for (const std::vector<uint32_t>& cuts :
       {std::vector<uint32_t>{0, 500}, std::vector<uint32_t>{0, 1, 250, 250, 499, 500}}) {
    const LearnedValueCounts spread = OverBlocks(values, rows, columns, cuts);
    EXPECT_EQ(spread.records, one.records);
    EXPECT_EQ(spread.offsets, one.offsets);
    EXPECT_EQ(spread.codes, one.codes);
    EXPECT_EQ(spread.counts, one.counts);
  }
}

// The same table is given as doubles, as 16-bit codes by column and as 16-bit codes by row. The
// counts must agree in their bytes and the scores in their bits.
TEST(CodeBlockAvf, CountsAndScoresAsTheFloat64Table) {
  const uint32_t rows = 300;
  const uint32_t columns = 6;  // a group of four and two more
  std::mt19937 random(5);
  std::vector<int16_t> codes(size_t(rows) * columns);
  std::vector<double> values(codes.size());
  for (size_t e = 0; e < codes.size(); ++e) {
    // As 300 is a multiple of 6, this picks every sixth row of each column for the codes -20000, 0
    // and 20000; the other rows hold codes from -1 to 3.
    codes[e] = static_cast<int16_t>(e % columns == 5 ? (random() % 3) * 20000 - 20000
                                                     : static_cast<int>(random() % 5) - 1);
    values[e] = codes[e];
  }
  const TableView table{values.data(), rows, columns};
  PartitionValueCounts fromFloats;
  PartitionValueCounts fromCodes;
  ASSERT_EQ(CountBlockValues(table, 0, fromFloats).refusal.kind, RefusalKind::kNone);
  CountCodeBlock(codes.data(), rows, columns, false, fromCodes);
  EXPECT_EQ(ValueCountsToBytes(fromCodes), ValueCountsToBytes(fromFloats));
  std::vector<int16_t> byRow(codes.size());
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) byRow[r * columns + c] = codes[r + c * rows];
  }
  PartitionValueCounts fromRows;
  CountCodeBlock(byRow.data(), rows, columns, true, fromRows);
  EXPECT_EQ(ValueCountsToBytes(fromRows), ValueCountsToBytes(fromFloats));
  LearnedValueCounts learned;
  std::string why;
  ASSERT_TRUE(LearnMergedValueCounts(fromCodes, learned, why));
  const RecordScores expected = ScoreAvfRecords(learned, table);
  for (const bool rowMajor : {false, true}) {
    const RecordScores scored =
        ScoreCodeBlock(learned, rowMajor ? byRow.data() : codes.data(), rows, columns, rowMajor);
    ASSERT_EQ(scored.scores.size(), expected.scores.size());
    // Comparing memory is stricter than comparing doubles, which would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(scored.scores.data(), expected.scores.data(), rows * sizeof(double)), 0)
        << rowMajor;
  }
  // The learned counts cover six attributes, and a block of five columns has to be refused.
  EXPECT_TRUE(ScoreCodeBlock(learned, codes.data(), rows / 2, columns - 1, false).Refused());
}

TEST(PartitionValueCounts, NameABadEntryAtItsRowInTheWholeTable) {
  std::vector<double> block = {1, 2, 3, std::numeric_limits<double>::infinity(), 5, 6};
  PartitionValueCounts counts;
  // The infinity is entry 3 of two columns of three rows, so it is row 0 of column 1. With
  // firstRow 1000 the fields say row 1000 and column 1, while the message counts both from 1.
  const BadEntry bad = CountBlockValues(TableView{block.data(), 3, 2}, 1000, counts);
  EXPECT_EQ(bad.refusal.kind, RefusalKind::kInput);
  EXPECT_EQ(bad.column, 1u);
  EXPECT_EQ(bad.row, 1000u);
  EXPECT_NE(bad.refusal.message.find("row 1001, column 2"), std::string::npos)
      << bad.refusal.message;
  std::string why;
  // The length is passed because the bytes include a zero, at which a plain C string would end.
  EXPECT_FALSE(ValueCountsFromBytes(std::string("\x03\x01\x02\x00\x05", 5), counts, why));
}

}  // namespace
