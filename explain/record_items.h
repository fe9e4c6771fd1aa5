// A record of a Korvath table as the miner reads it, and the supports of
// itemsets over the whole table: what the FPOF and Otey explanations share.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/table_view.h"

// An itemset with the number of records that contain it.
struct ItemsetSupport {
  std::vector<uint32_t> items;  // item values, ascending
  int32_t support = 0;
};

// The item values of row `record`, ascending and distinct: its positive
// entries truncated, as TessarAprioriDataProvider reads a row.
// REQUIRES: the table passes CheckItemValues; record < rows.
std::vector<uint32_t> RecordItems(const TableView& table, uint32_t record);

// Supports of arbitrary itemsets, counted over the table with one bit
// column per item, made the first time an item is asked for.
class ItemSupports {
 public:
  // REQUIRES: the table outlives this object and passes CheckItemValues.
  explicit ItemSupports(const TableView& table);

  // The number of records that contain every item of `items`; the number
  // of records for an empty set.
  int32_t Support(const std::vector<uint32_t>& items);

 private:
  const std::vector<uint64_t>& Column(uint32_t item);

  TableView table_;
  size_t words_;
  std::unordered_map<uint32_t, std::vector<uint64_t>> columns_;
  std::vector<uint64_t> scratch_;
};
