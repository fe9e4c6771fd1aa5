#include "itemsets/scoring/record_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> RowCodes(const RecordRows& rows, size_t row) {
  return std::vector<uint32_t>(rows.Codes(row), rows.Codes(row) + rows.Length(row));
}

TEST(RecordRowsTest, RecordsWithTheSameCodesShareARowInGrayOrderFromTheLargestCode) {
  const std::vector<std::vector<uint32_t>> records = {
      {0, 3}, {}, {1, 2, 3}, {0, 3}, {4}, {2, 3}, {}, {1, 2, 3}};
  RecordRows rows;
  for (const auto& codes : records) rows.Add(codes.data(), codes.size());
  rows.Finish();
  ASSERT_EQ(rows.RecordCount(), records.size());
  EXPECT_EQ(rows.ItemCount(), 5u);
  // From the largest code down: the holder of 4 first; then the holders of
  // 3, among them (one shared code, odd) those without 2 first, and among
  // those with 2 (two shared, even) the holder of 1 first; the empty one
  // last.
  const std::vector<std::vector<uint32_t>> order = {{4}, {0, 3}, {1, 2, 3}, {2, 3}, {}};
  ASSERT_EQ(rows.RowCount(), order.size());
  for (size_t row = 0; row < order.size(); ++row) EXPECT_EQ(RowCodes(rows, row), order[row]);
  for (size_t r = 0; r < records.size(); ++r) {
    EXPECT_EQ(RowCodes(rows, rows.RowOf(r)), records[r]) << "record " << r;
  }
}

TEST(RecordRowsTest, UnmergedEveryRecordIsItsOwnRowInOrder) {
  const std::vector<std::vector<uint32_t>> records = {{0, 3}, {}, {0, 3}, {6}};
  RecordRows rows;
  for (const auto& codes : records) rows.Add(codes.data(), codes.size());
  rows.Finish(false);
  ASSERT_EQ(rows.RowCount(), records.size());
  EXPECT_EQ(rows.ItemCount(), 7u);
  for (size_t r = 0; r < records.size(); ++r) {
    EXPECT_EQ(rows.RowOf(r), r);
    EXPECT_EQ(RowCodes(rows, r), records[r]);
  }
}

TEST(RecordRowsTest, NoRecordsNoRows) {
  RecordRows rows;
  rows.Finish();
  EXPECT_EQ(rows.RecordCount(), 0u);
  EXPECT_EQ(rows.RowCount(), 0u);
  EXPECT_EQ(rows.ItemCount(), 0u);
}

}  // namespace
