// The scoring tests' random tables of items, column-major: column j holds
// items 1 + 10 j to `categories` + 10 j, skewed toward the first so that
// there are itemsets of several sizes, and about one entry in `missingOneIn`
// is missing (0: no item).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace scoringtest {

inline std::vector<double> RandomItemTable(uint32_t rows, uint32_t columns, uint32_t categories,
                                           unsigned seed, uint32_t missingOneIn) {
  std::mt19937 random(seed);
  std::vector<double> values(size_t(rows) * columns);
  for (uint32_t j = 0; j < columns; ++j) {
    for (uint32_t i = 0; i < rows; ++i) {
      const uint32_t draw = random() % (categories * categories);
      const uint32_t category = static_cast<uint32_t>(std::sqrt(static_cast<double>(draw)));
      values[i + size_t(j) * rows] =
          random() % missingOneIn == 0 ? 0.0 : 1.0 + category + 10.0 * j;
    }
  }
  return values;
}

}  // namespace scoringtest
