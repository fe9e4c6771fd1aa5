// The value code of a table entry, as every Selbrin method counts it: the
// entry truncated toward zero. NaN is a category of its own: it gets
// INT32_MIN, which no accepted entry truncates to. Entries that cannot be
// codes (+-Inf, and those whose truncation lies outside -2147483647 to
// 2147483647) are refused before the method computes anything
// (CheckColumnCodes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

// The code of NaN.
constexpr int32_t kMissingCode = INT32_MIN;

inline int32_t ValueCode(double entry) {
  // Compare before converting: converting such a double is undefined.
  if (entry > -2147483648.0 && entry < 2147483648.0) return static_cast<int32_t>(entry);
  return kMissingCode;
}

// The lowest and highest code of a column.
struct CodeRange {
  int32_t low = INT32_MAX;
  int32_t high = INT32_MIN;
};

// codes[i] = ValueCode(column[i]) for the n entries, and their range (the
// low that CheckColumnCodes takes).
inline CodeRange CodeColumn(const double* column, uint32_t n, int32_t* codes) {
  CodeRange range;
  for (uint32_t i = 0; i < n; ++i) {
    codes[i] = ValueCode(column[i]);
    range.low = codes[i] < range.low ? codes[i] : range.low;
    range.high = codes[i] > range.high ? codes[i] : range.high;
  }
  return range;
}

// Raised by a method that met an entry which is no code; the detector turns
// it into an input refusal naming the entry.
class EntryNotACode : public std::exception {
 public:
  EntryNotACode(double entry, size_t row, size_t column);
  const char* what() const noexcept override { return message_; }

 private:
  char message_[256];
};

// Called for each column with the lowest code the method found in it:
// throws EntryNotACode for the column's first entry that is neither NaN nor
// a code. Only a column whose lowest code is kMissingCode is read again, so
// clean tables pay nothing.
void CheckColumnCodes(const double* column, size_t rows, size_t columnIndex, int32_t low);
