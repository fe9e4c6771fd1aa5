/*
 * Finds the first entry of a column that has no value code and words the error that reports it.
 */
#include "entropy/value_code.h"

#include <cmath>
#include <cstdio>

EntryNotACode::EntryNotACode(double entry, size_t row, size_t column) {
  std::snprintf(message_, sizeof message_,
                "the input matrix holds %.15g at row %zu, column %zu; entries must truncate to "
                "integers from -2147483647 to 2147483647 (NaN is a category of its own)\n",
                entry, row + 1, column + 1);
}

void CheckColumnCodes(const double* column, size_t rows, size_t columnIndex, int32_t low) {
  if (low != kMissingCode) return;
  for (size_t i = 0; i < rows; ++i) {
    // NaN and 3e9 both give kMissingCode, so only the isnan test tells them apart.
    if (!std::isnan(column[i]) && ValueCode(column[i]) == kMissingCode) {
      throw EntryNotACode(column[i], i, columnIndex);
    }
  }
}
