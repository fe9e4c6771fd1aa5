// How a door turns a table of category strings into the numeric matrix a
// detector takes, with the codebook that turns the codes back into strings.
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
#include <string_view>
#include <vector>

// A table of category strings as the coding reads it, cell by cell. An
// empty string is a missing value.
class CategoryTable {
 public:
  virtual size_t CategoryRows() const = 0;
  virtual std::string_view CategoryCell(size_t row, size_t column) const = 0;

 protected:
  ~CategoryTable() = default;
};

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
CategoryCoding CodeColumns(const CategoryTable& table, const std::vector<size_t>& columns);

// The item numbers Korvath takes, from the per-column codes.
CodedMatrix ItemNumbers(const CategoryCoding& coding);
