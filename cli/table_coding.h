// How the tool turns a table of category strings into the numeric matrix a
// module takes.
//
// Per-column codes (Selbrin): in each column, every distinct non-empty
// string gets a code 1, 2, ... in the order of its first appearance; a
// missing value (empty field) gets 0, which Selbrin counts as one more
// category of that column.
//
// Item numbers (Korvath): Korvath takes every positive entry as an item
// whatever its column, so the per-column codes are shifted apart: code c > 0
// of the j-th used column becomes c + (the number of categories of the
// columns before it). Equal strings in two columns are then two items, the
// numbers are dense (1 to the total number of categories), and a missing
// value stays 0: no item.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/csv_table.h"

// A real matrix as the host stores it: column-major.
struct CodedMatrix {
  size_t rows = 0;
  size_t columns = 0;
  std::vector<double> values;  // rows x columns, column by column

  double At(size_t row, size_t column) const { return values[row + column * rows]; }
};

struct CategoryCoding {
  std::vector<size_t> sourceColumns;  // table columns coded, in matrix order
  // categories[j][c - 1] is the string coded c in matrix column j.
  std::vector<std::vector<std::string>> categories;
  CodedMatrix codes;  // the per-column codes
};

// Codes the given table columns, in the given order.
CategoryCoding CodeColumns(const CsvTable& table, const std::vector<size_t>& columns);

// The item numbers Korvath takes, from the per-column codes.
CodedMatrix ItemNumbers(const CategoryCoding& coding);
