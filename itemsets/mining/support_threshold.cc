#include "itemsets/mining/support_threshold.h"

namespace {
// Above any support count: counts are unsigned 32-bit.
constexpr double kAboveEveryCount = 4294967296.0;
}  // namespace

uint64_t SupportThreshold(uint32_t transactionCount, double minimumFrequency) {
  const double product = static_cast<double>(transactionCount) * minimumFrequency;
  // Written so that NaN takes the first branch: converting it, or a product
  // beyond the integer range, to an integer is undefined behaviour.
  if (!(product >= 1.0)) return 1;
  if (product >= kAboveEveryCount) return static_cast<uint64_t>(kAboveEveryCount);
  return static_cast<uint64_t>(product);
}
