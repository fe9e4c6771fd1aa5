// The value code of a table entry, as every Selbrin method counts it:
// truncated toward zero; NaN and entries whose truncation lies outside the
// signed 32-bit range give INT32_MIN (one more category).
#pragma once

#include <cstdint>

inline int32_t ValueCode(double entry) {
  // Compare before converting: converting such a double is undefined.
  if (entry > -2147483649.0 && entry < 2147483648.0) return static_cast<int32_t>(entry);
  return INT32_MIN;
}
