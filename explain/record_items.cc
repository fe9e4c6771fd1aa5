/*
 * Reads a record's item values and counts itemset supports with bit columns, one bit per row.
 * Support ANDs the columns of its items and counts the bits left; Column builds each on first
 * request and keeps it, so repeated queries rescan the table only for new items.
 */
#include "explain/record_items.h"

#include <algorithm>

std::vector<uint32_t> RecordItems(const TableView& table, uint32_t record) {
  std::vector<uint32_t> items;
  for (uint32_t j = 0; j < table.columns; ++j) {
    const double value = table.At(record, j);
    // NaN fails this test as zero and negatives do; 2.9 becomes item 2.
    if (value > 0) items.push_back(static_cast<uint32_t>(static_cast<int32_t>(value)));
  }
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

ItemSupports::ItemSupports(const TableView& table)
    : table_(table), words_((static_cast<size_t>(table.rows) + 63) / 64) {}

const std::vector<uint64_t>& ItemSupports::Column(uint32_t item) {
  auto found = columns_.find(item);
  if (found != columns_.end()) return found->second;
  std::vector<uint64_t> bits(words_, 0);
  for (uint32_t j = 0; j < table_.columns; ++j) {
    for (uint32_t i = 0; i < table_.rows; ++i) {
      const double value = table_.At(i, j);
      if (value > 0 && static_cast<uint32_t>(static_cast<int32_t>(value)) == item) {
        // Row 70 is bit 6 of word 1.
        bits[i / 64] |= uint64_t{1} << (i % 64);
      }
    }
  }
  return columns_.emplace(item, std::move(bits)).first->second;
}

int32_t ItemSupports::Support(const std::vector<uint32_t>& items) {
  if (items.empty()) return static_cast<int32_t>(table_.rows);
  // A copy, since the ANDs below would otherwise overwrite the cached column.
  scratch_ = Column(items[0]);
  for (size_t i = 1; i < items.size(); ++i) {
    const std::vector<uint64_t>& bits = Column(items[i]);
    for (size_t w = 0; w < words_; ++w) scratch_[w] &= bits[w];
  }
  int64_t count = 0;
  for (const uint64_t word : scratch_) count += __builtin_popcountll(word);
  return static_cast<int32_t>(count);
}
