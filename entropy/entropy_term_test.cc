#include "entropy/entropy_term.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EntropyTerm, WorkedValues) {
  struct Case {
    int32_t count;
    uint32_t total;
    double expected;
  };
  const Case cases[] = {
      {0, 0, 0.0}, {0, 5, 0.0}, {5, 5, 0.0},   {1, 2, 0.5},
      {1, 4, 0.5}, {2, 4, 0.5}, {1, 8, 0.375},  // 1/8 * 3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntropyTerm(c.count, c.total), c.expected) << c.count << "/" << c.total;
    EXPECT_FALSE(std::signbit(EntropyTerm(c.count, c.total))) << c.count << "/" << c.total;
  }
}

TEST(EntropyTerm, IsMinusPLog2PInItsFixedOrderOfOperations) {
  for (uint32_t total = 1; total <= 40; ++total) {
    for (int32_t count = 1; count <= static_cast<int32_t>(total); ++count) {
      const double p = static_cast<double>(count) / total;
      EXPECT_NEAR(EntropyTerm(count, total), -p * std::log2(p), 1e-15) << count << "/" << total;
      // The division by ln 2 comes before the product: these are the bits
      // every caller must see.
      EXPECT_EQ(EntropyTerm(count, total), 0.0 - ((std::log(p) / std::log(2.0)) * p))
          << count << "/" << total;
    }
  }
  // The largest totals: the count converts as signed, the total as unsigned.
  EXPECT_EQ(EntropyTerm(INT32_MAX, 4294967294u), 0.5);
}

}  // namespace
