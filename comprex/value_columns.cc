/*
 * Recodes each table column into dense values with counts and code lengths, all computed once in
 * the constructor and read through the accessors afterwards.
 */
#include "comprex/value_columns.h"

#include <algorithm>
#include <cmath>

#include "entropy/value_code.h"

ColumnValues::ColumnValues(const TableView& table) : records_(table.rows) {
  values_.resize(table.columns);
  counts_.resize(table.columns);
  standardLengths_.resize(table.columns);
  std::vector<int32_t> codes(table.rows);
  for (uint32_t c = 0; c < table.columns; ++c) {
    for (uint32_t r = 0; r < table.rows; ++r) codes[r] = ValueCode(table.At(r, c));
    std::vector<int32_t> distinct = codes;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<uint32_t>& column = values_[c];
    column.resize(table.rows);
    counts_[c].assign(distinct.size(), 0);
    for (uint32_t r = 0; r < table.rows; ++r) {
      // Codes 7, -1, 7, 3 have the distinct values -1, 3, 7 and so become 2, 0, 2, 1.
      column[r] = static_cast<uint32_t>(
          std::lower_bound(distinct.begin(), distinct.end(), codes[r]) - distinct.begin());
      ++counts_[c][column[r]];
    }
    standardLengths_[c].resize(distinct.size());
    for (size_t v = 0; v < distinct.size(); ++v) {
      // Each distinct value occurs at least once, so the logarithm is finite; 2 of 8 records give
      // 2 bits.
      standardLengths_[c][v] =
          std::log2(static_cast<double>(table.rows)) - std::log2(static_cast<double>(counts_[c][v]));
    }
  }
}
