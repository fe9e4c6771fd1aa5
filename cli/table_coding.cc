/*
 * Codes the chosen columns of a table as numbers, column by column, then shifts those codes apart
 * so that one number identifies both column and value.
 */
#include "cli/table_coding.h"

#include <cstdint>
#include <unordered_map>

CategoryCoding CodeColumns(const CsvTable& table, const std::vector<size_t>& columns) {
  CategoryCoding coding;
  coding.sourceColumns = columns;
  coding.categories.resize(columns.size());
  CodedMatrix& codes = coding.codes;
  codes.rows = table.records();
  codes.columns = columns.size();
  codes.values.assign(codes.rows * codes.columns, 0.0);
  std::unordered_map<std::string, uint32_t> codeOf;
  for (size_t j = 0; j < columns.size(); ++j) {
    codeOf.clear();
    std::vector<std::string>& names = coding.categories[j];
    for (size_t i = 0; i < codes.rows; ++i) {
      const std::string& cell = table.Cell(i, columns[j]);
      if (cell.empty()) continue;  // missing: code 0
      auto found = codeOf.try_emplace(cell, static_cast<uint32_t>(names.size() + 1));
      // The next code is the list's size plus 1, so a new string is appended at once to stay at
      // index code - 1.
      if (found.second) names.push_back(cell);
      codes.values[i + j * codes.rows] = found.first->second;
    }
  }
  return coding;
}

CodedMatrix ItemNumbers(const CategoryCoding& coding) {
  CodedMatrix items = coding.codes;
  double offset = 0;
  for (size_t j = 0; j < items.columns; ++j) {
    for (size_t i = 0; i < items.rows; ++i) {
      double& value = items.values[i + j * items.rows];
      // After a column of 2 categories, codes 1 and 2 become 3 and 4. A shifted 0 would become 2,
      // an item of the column before.
      if (value > 0) value += offset;
    }
    offset += static_cast<double>(coding.categories[j].size());
  }
  return items;
}
