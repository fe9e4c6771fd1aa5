#include "coding/key_column_coding.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Keys within a range of about the row count (codes of a few categories,
// dictionary indices) are coded through an array, others through a hash map.
constexpr uint64_t kDenseSlack = 1024;

template <class CodeOf>
std::vector<int64_t> Code(const int64_t* keys, const uint8_t* missing, size_t rows,
                          double* codes, CodeOf&& codeOf) {
  std::vector<int64_t> order;
  for (size_t i = 0; i < rows; ++i) {
    if (missing != nullptr && missing[i] != 0) {
      codes[i] = 0;
      continue;
    }
    uint32_t& code = codeOf(keys[i]);
    if (code == 0) {
      order.push_back(keys[i]);
      code = static_cast<uint32_t>(order.size());
    }
    codes[i] = code;
  }
  return order;
}

}  // namespace

std::vector<int64_t> CodeKeyColumn(const int64_t* keys, const uint8_t* missing, size_t rows,
                                   double* codes) {
  int64_t low = INT64_MAX;
  int64_t high = INT64_MIN;
  for (size_t i = 0; i < rows; ++i) {
    if (missing != nullptr && missing[i] != 0) continue;
    low = std::min(low, keys[i]);
    high = std::max(high, keys[i]);
  }
  // The span in unsigned arithmetic: keys may be as far apart as int64 goes.
  const uint64_t span = low <= high ? static_cast<uint64_t>(high) - static_cast<uint64_t>(low) : 0;
  if (span <= 2 * static_cast<uint64_t>(rows) + kDenseSlack) {
    std::vector<uint32_t> codeOfKey(low <= high ? span + 1 : 0, 0);
    return Code(keys, missing, rows, codes, [&](int64_t key) -> uint32_t& {
      return codeOfKey[static_cast<uint64_t>(key) - static_cast<uint64_t>(low)];
    });
  }
  std::unordered_map<int64_t, uint32_t> codeOfKey;
  codeOfKey.reserve(1024);
  return Code(keys, missing, rows, codes,
              [&](int64_t key) -> uint32_t& { return codeOfKey[key]; });
}
