#include "itemsets/scoring/bit_sliced_counts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Random sets with weights small (the planes), near the flush point, and
// past it (straight into the counts), against counting row by row.
TEST(BitSlicedCountsTest, CountsEveryWeightedSetAsRowByRowCountingDoes) {
  const size_t sizes = 3;
  const size_t words = 5;
  std::mt19937_64 random(11);
  std::vector<int64_t> counts(64 * words * sizes, 7);  // added to, not overwritten
  std::vector<int64_t> expected = counts;
  BitSlicedCounts sliced(sizes, words);
  for (int block = 0; block < 2; ++block) {
    sliced.Start(counts.data());
    for (int add = 0; add < 3000; ++add) {
      std::vector<uint64_t> set(words);
      const size_t lo = random() % words;
      const size_t hi = lo + 1 + random() % (words - lo);
      for (size_t w = lo; w < hi; ++w) {
        const uint64_t kind = random() % 4;
        set[w] = kind == 0 ? 0 : kind == 1 ? ~uint64_t{0} : random() & random();
      }
      const uint64_t pick = random() % 10;
      const uint64_t weight = pick < 6 ? 1 : pick < 8 ? random() % 300 : pick < 9 ? 65535 : 70000;
      const size_t s = random() % sizes;
      sliced.Add(s, weight, set.data(), lo, hi);
      for (size_t w = lo; w < hi; ++w) {
        for (size_t b = 0; b < 64; ++b) {
          if ((set[w] >> b) & 1) expected[(64 * w + b) * sizes + s] += int64_t(weight);
        }
      }
    }
    sliced.Finish();
    ASSERT_EQ(counts, expected) << "block " << block;
  }
}

}  // namespace
