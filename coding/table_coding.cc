/*
 * Turns string cells into numbers in two steps: CodeColumns numbers each column's strings on their
 * own and keeps them as the codebook, then ItemNumbers shifts the codes by the codebook's sizes so
 * that no two columns share a number. The shift needs categories[j] to hold exactly the strings
 * coded in column j.
 */
#include "coding/table_coding.h"

#include <cstdint>
#include <unordered_map>

CategoryCoding CodeColumns(const CategoryTable& table, const std::vector<size_t>& columns) {
  CategoryCoding coding;
  coding.sourceColumns = columns;
  coding.categories.resize(columns.size());
  CodedMatrix& codes = coding.codes;
  codes.rows = table.CategoryRows();
  codes.columns = columns.size();
  codes.values.assign(codes.rows * codes.columns, 0.0);
  std::unordered_map<std::string_view, uint32_t> codeOf;
  for (size_t j = 0; j < columns.size(); ++j) {
    codeOf.clear();
    std::vector<std::string>& names = coding.categories[j];
    for (size_t i = 0; i < codes.rows; ++i) {
      const std::string_view cell = table.CategoryCell(i, columns[j]);
      if (cell.empty()) continue;  // missing: code 0
      // The key views the table's own string, which outlives the map.
      auto found = codeOf.try_emplace(cell, static_cast<uint32_t>(names.size() + 1));
      // A name is added only when the map gained a key, so names.size() + 1 stays the next free
      // code.
      if (found.second) names.emplace_back(cell);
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
      if (value > 0) value += offset;
    }
    // Grows after the column's own shift: with 3 and 2 categories before it, code 1 of the third
    // column becomes 6.
    offset += static_cast<double>(coding.categories[j].size());
  }
  return items;
}
