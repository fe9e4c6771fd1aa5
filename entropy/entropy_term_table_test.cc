/*
 * Checks lookups bit for bit against direct EntropyTerm calls while one table moves between
 * totals.
 */
#include "entropy/entropy_term_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "entropy/entropy_term.h"

namespace {

// Comparing bits tells +0.0 from -0.0, which == on doubles would not.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(EntropyTermTable, HoldsTheBitsOfEntropyTermForEachTotal) {
  EntropyTermTable table(300);
  // Totals in any order, each forgetting the last.
  for (const uint32_t total : {0u, 1u, 7u, 300u, 2u, 299u, 7u}) {
    table.SetTotal(total);
    EXPECT_EQ(table.Total(), total);
    // Covers both ends that Fill allows: for total 300, count 301 lands on index 302, the last of
    // 303 entries.
    for (int32_t count = -1; count <= static_cast<int32_t>(total) + 1; ++count) {
      table.Fill(count);
      const double expected = count < 0 ? 0.0 : EntropyTerm(count, total);
      ASSERT_EQ(Bits(table.At(count)), Bits(expected)) << count << " / " << total;
    }
  }
  // FillAround fills the neighbours too.
  table.SetTotal(10);
  table.FillAround(4);
  for (const int32_t count : {3, 4, 5}) {
    EXPECT_EQ(Bits(table.At(count)), Bits(EntropyTerm(count, 10))) << count;
  }
}

}  // namespace
