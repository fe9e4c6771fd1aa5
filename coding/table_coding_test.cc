/*
 * Runs small tables through CodeColumns and ItemNumbers and compares the whole matrices, read row
 * by row, with values worked out by hand. The strings y and n recur in several columns and some
 * cells are empty, so that a code carried over from one column to another, or a missing value
 * shifted like an item, would show.
 */
#include "coding/table_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of cells, the first row the header (left out of the coding).
class Rows final : public CategoryTable {
 public:
  explicit Rows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
  // The header row must be there: for no rows at all the unsigned size() - 1 would wrap.
  size_t CategoryRows() const override { return rows_.size() - 1; }
  std::string_view CategoryCell(size_t row, size_t column) const override {
    return rows_[row + 1][column];
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

std::vector<double> RowMajor(const CodedMatrix& matrix) {
  std::vector<double> values;
  for (size_t i = 0; i < matrix.rows; ++i) {
    for (size_t j = 0; j < matrix.columns; ++j) values.push_back(matrix.At(i, j));
  }
  return values;
}

// Three columns sharing the strings y and n, with missing values.
const Rows kTable({{"c1", "c2", "c3", "label"},
                   {"y", "y", "n", "p"},
                   {"n", "", "y", "q"},
                   {"y", "n", "", "p"}});

TEST(TableCoding, PerColumnCodesInOrderOfFirstAppearanceMissingZero) {
  const Rows& table = kTable;
  const CategoryCoding coding = CodeColumns(table, {0, 1, 2});
  EXPECT_EQ(RowMajor(coding.codes), (std::vector<double>{1, 1, 1,  //
                                                         2, 0, 2,  //
                                                         1, 2, 0}));
  EXPECT_EQ(coding.categories[0], (std::vector<std::string>{"y", "n"}));
  EXPECT_EQ(coding.categories[1], (std::vector<std::string>{"y", "n"}));
  // c3 meets n before y, so the same two strings have their codes swapped against c1.
  EXPECT_EQ(coding.categories[2], (std::vector<std::string>{"n", "y"}));
}

TEST(TableCoding, ItemNumbersKeepColumnsApartAndMissingIsNoItem) {
  const Rows& table = kTable;
  const CodedMatrix items = ItemNumbers(CodeColumns(table, {0, 1, 2}));
  // Offsets 0, 2, 4: "y" is item 1 in c1, 3 in c2 and 6 in c3.
  EXPECT_EQ(RowMajor(items), (std::vector<double>{1, 3, 5,  //
                                                  2, 0, 6,  //
                                                  1, 4, 0}));
}

TEST(TableCoding, CodesOnlyTheChosenColumnsInTheirOrder) {
  const Rows& table = kTable;
  // Matrix column 0 is now table column 2 and matrix column 1 is table column 0; codes and
  // categories follow the matrix order.
  const CategoryCoding coding = CodeColumns(table, {2, 0});
  EXPECT_EQ(coding.codes.columns, 2u);
  EXPECT_EQ(RowMajor(coding.codes), (std::vector<double>{1, 1,  //
                                                         2, 2,  //
                                                         0, 1}));
  // An all-missing column adds no item numbers.
  const Rows gaps({{"a", "b", "c"}, {"", "x", "z"}, {"", "y", "z"}});
  // Column a has no categories, so the offset is still 0 for b, whose x and y are items 1 and 2; z
  // then becomes 1 + 2 = 3.
  EXPECT_EQ(RowMajor(ItemNumbers(CodeColumns(gaps, {0, 1, 2}))), (std::vector<double>{0, 1, 3,  //
                                                                                      0, 2, 3}));
}

}  // namespace
