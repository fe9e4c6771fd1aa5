// RecordRows: the records of a Korvath call as its scores see them, the
// codes of their frequent items, with equal ones merged into one row: two
// records that hold the same frequent items contain the same itemsets and
// get the same score, so a row is scored once for all its records.
//
// Rows are in the reflected Gray order of their codes taken from the
// largest (the most frequent item) down, so that records alike lie next to
// each other and the records of an itemset form few runs of rows, which is
// what bit sets over rows (itemset_bitset_walk.h) gain from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IAprioriDataProvider;

class RecordRows {
 public:
  // Appends the next record: codes[0..count), ascending and distinct.
  // REQUIRES: Finish has not been called.
  void Add(const uint32_t* codes, size_t count);
  // Merges and orders the rows; call once, after the last Add. Without
  // `merge`, every record is a row of its own, in Add order (for scores
  // that gain nothing from the order, on tables with few equal records).
  void Finish(bool merge = true);

  size_t RecordCount() const { return rowOf_.size(); }
  // 1 + the largest code of any row (0 when no row has one).
  size_t ItemCount() const { return itemCount_; }
  size_t RowCount() const { return rowStarts_.size() - 1; }
  // The row of a record (from 0, in Add order).
  uint32_t RowOf(size_t record) const { return rowOf_[record]; }
  // A row's codes, ascending. REQUIRES: row < RowCount().
  const uint32_t* Codes(size_t row) const { return rowCodes_.data() + rowStarts_[row]; }
  size_t Length(size_t row) const { return rowStarts_[row + 1] - rowStarts_[row]; }

 private:
  // Before Finish: every record's codes; after: every row's.
  std::vector<uint32_t> recordCodes_;
  std::vector<size_t> recordStarts_{0};
  std::vector<uint32_t> rowCodes_;
  std::vector<size_t> rowStarts_{0};
  std::vector<uint32_t> rowOf_;
  size_t itemCount_ = 0;
};

// The rows of the transactions the provider delivers from its cursor on,
// recoded to frequent-item codes (RecodeTransaction); `merge` as for
// Finish.
RecordRows ReadRecordRows(IAprioriDataProvider& provider, bool merge = true);
