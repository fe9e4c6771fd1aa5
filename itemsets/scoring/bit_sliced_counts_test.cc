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

// One full set added 65535 times at weight 1 and once more at a weight
// that sets every plane: the carries climb to the top plane and wait
// there, and no counter passes 65535 before a flush.
TEST(BitSlicedCountsTest, CarriesReachTheTopPlaneAndFlushWhole) {
  const size_t words = 9;
  std::vector<uint64_t> set(words, ~uint64_t{0});
  set[0] = 0x5555555555555555;  // half the rows: two counts differ
  std::vector<int64_t> counts(64 * words, 0);
  BitSlicedCounts sliced(1, words);
  sliced.Start(counts.data());
  for (int add = 0; add < 65535; ++add) sliced.Add(0, 1, set.data(), 0, words);
  sliced.Add(0, 32767, set.data(), 1, words);
  sliced.Finish();
  for (size_t row = 0; row < counts.size(); ++row) {
    const int64_t expected = row >= 64 ? 65535 + 32767 : row % 2 == 0 ? 65535 : 0;
    ASSERT_EQ(counts[row], expected) << "row " << row;
  }
}

}  // namespace
