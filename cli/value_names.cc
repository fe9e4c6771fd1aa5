/*
 * Translates matrix columns, codes and item numbers back into header names and strings for
 * display, using references to the caller's table and coding.
 */
#include "cli/value_names.h"

#include <algorithm>

namespace {

// Value returns a reference, so the missing case needs a string that outlives the call.
const std::string kNone;

}  // namespace

ValueNames::ValueNames(const CsvTable& table, const CategoryCoding& coding)
    : table_(table), coding_(coding) {
  uint32_t next = 1;
  for (const std::vector<std::string>& categories : coding.categories) {
    firstItem_.push_back(next);
    next += static_cast<uint32_t>(categories.size());
  }
}

const std::string& ValueNames::Column(size_t column) const {
  return table_.header[coding_.sourceColumns[column]];
}

bool ValueNames::Missing(size_t column, int64_t code) const {
  return code < 1 || static_cast<size_t>(code) > coding_.categories[column].size();
}

const std::string& ValueNames::Value(size_t column, int64_t code) const {
  if (Missing(column, code)) return kNone;
  return coding_.categories[column][static_cast<size_t>(code - 1)];
}

std::pair<size_t, int64_t> ValueNames::Item(uint32_t item) const {
  // The column is the last one whose first item is not above `item`. With first items 1 and 3,
  // item 4 gives column 1, code 2. A column without categories shares its successor's first item
  // and is passed over.
  const auto after = std::upper_bound(firstItem_.begin(), firstItem_.end(), item);
  const size_t column = static_cast<size_t>(after - firstItem_.begin()) - 1;
  return {column, static_cast<int64_t>(item - firstItem_[column]) + 1};
}

std::string ValueNames::Pair(size_t column, int64_t code) const {
  return Column(column) + " = " + (Missing(column, code) ? "(missing)" : Value(column, code));
}

std::string ValueNames::ItemPair(uint32_t item) const {
  const auto [column, code] = Item(item);
  return Pair(column, code);
}
