// The table as CompreX reads it: in every column, the value codes of the
// entries (entropy/value_code.h: truncated toward zero, NaN one more
// category, as the Selbrin methods count them) renumbered densely 0, 1, ...
// in ascending code order, with the count of each value.
//
// The numbering follows the codes, not the rows, so that every later choice
// that ties on counts breaks the tie the same way whatever the row order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/table_view.h"

class ColumnValues {
 public:
  explicit ColumnValues(const TableView& table);

  uint32_t Records() const { return records_; }
  uint32_t Columns() const { return static_cast<uint32_t>(values_.size()); }
  // The dense value of record `row` in `column`.
  uint32_t Value(uint32_t row, uint32_t column) const { return values_[column][row]; }
  const std::vector<uint32_t>& Column(uint32_t column) const { return values_[column]; }
  uint32_t DistinctValues(uint32_t column) const {
    return static_cast<uint32_t>(counts_[column].size());
  }
  int64_t Count(uint32_t column, uint32_t value) const { return counts_[column][value]; }
  // The length in bits of the value's code under its column's own
  // frequencies, -log2(count / N): what writing the value out costs when a
  // code table describes its patterns.
  double StandardCodeLength(uint32_t column, uint32_t value) const {
    return standardLengths_[column][value];
  }

 private:
  uint32_t records_ = 0;
  std::vector<std::vector<uint32_t>> values_;  // per column, per record
  std::vector<std::vector<int64_t>> counts_;   // per column, per value
  std::vector<std::vector<double>> standardLengths_;
};
