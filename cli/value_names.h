// The codebook of the matrix the tool hands a module, as names: the header
// name of each matrix column, the category string of each per-column code
// (0 the missing value) and the (column, code) of each Korvath item number
// (coding/table_coding.h: column j's codes shifted past the categories of
// the columns before it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/csv_table.h"
#include "coding/table_coding.h"

class ValueNames {
 public:
  // REQUIRES: both outlive this object; coding is of this table.
  ValueNames(const CsvTable& table, const CategoryCoding& coding);

  const CsvTable& Table() const { return table_; }
  size_t Columns() const { return coding_.categories.size(); }
  const std::string& Column(size_t column) const;
  // The category coded `code` in the matrix column; code 0 is the missing
  // value (Missing() true), any other code outside the categories too.
  bool Missing(size_t column, int64_t code) const;
  const std::string& Value(size_t column, int64_t code) const;
  // The matrix column and per-column code of an item number.
  // REQUIRES: 1 <= item <= the number of categories in all.
  std::pair<size_t, int64_t> Item(uint32_t item) const;
  // "column = value", the missing value as "column = (missing)".
  std::string Pair(size_t column, int64_t code) const;
  std::string ItemPair(uint32_t item) const;

 private:
  const CsvTable& table_;
  const CategoryCoding& coding_;
  std::vector<uint32_t> firstItem_;  // per column, its first item number
};
