#include "itemsets/scoring/row_term_adds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Empty, full and mixed words, terms added call after call: both adders
// give the bits of adding one term at a time to each set row, and leave
// the rows outside the sets and the words outside [lo, hi) alone.
TEST(RowTermAddsTest, EveryAdderGivesTheBitsOfAddingRowByRow) {
  const size_t words = 6;
  std::mt19937_64 random(3);
  for (RowTermAdder add : {&AddTermToRows, FastestRowTermAdder()}) {
    std::vector<double> sums(64 * words, 0.0);
    std::vector<double> expected(64 * words, 0.0);
    for (int call = 0; call < 500; ++call) {
      std::vector<uint64_t> set(words);
      for (uint64_t& word : set) {
        const uint64_t kind = random() % 4;
        word = kind == 0 ? 0 : kind == 1 ? ~uint64_t{0} : random() & random();
      }
      const size_t lo = random() % words;
      const size_t hi = lo + random() % (words - lo + 1);
      const double term = static_cast<double>(1 + random() % 1000) / 8124.0;
      add(sums.data(), set.data(), lo, hi, term);
      for (size_t w = lo; w < hi; ++w) {
        for (size_t b = 0; b < 64; ++b) {
          if ((set[w] >> b) & 1) expected[64 * w + b] += term;
        }
      }
    }
    EXPECT_EQ(std::memcmp(sums.data(), expected.data(), sums.size() * sizeof(double)), 0);
  }
}

// Batches of every fill, up to full and past it, against the same sets
// added one call at a time.
TEST(RowTermAddsTest, ABatchGivesTheBitsOfOneCallPerSet) {
  const size_t words = 5;
  std::mt19937_64 random(8);
  std::vector<double> sums(64 * words, 0.0);
  std::vector<double> expected(64 * words, 0.0);
  RowTermBatch batch(words);
  batch.Start(sums.data());
  for (int call = 0; call < 700; ++call) {
    std::vector<uint64_t> set(words);
    for (uint64_t& word : set) {
      const uint64_t kind = random() % 4;
      word = kind == 0 ? 0 : kind == 1 ? ~uint64_t{0} : random() & random();
    }
    const size_t lo = random() % words;
    const size_t hi = lo + random() % (words - lo + 1);
    const double term = static_cast<double>(1 + random() % 1000) / 3196.0;
    batch.Add(set.data(), lo, hi, term);
    AddTermToRows(expected.data(), set.data(), lo, hi, term);
    // The batch holds a copy: what the set holds now changes nothing.
    set.assign(words, ~uint64_t{0});
    if (call % 97 == 0) batch.Finish();
  }
  batch.Finish();
  EXPECT_EQ(std::memcmp(sums.data(), expected.data(), sums.size() * sizeof(double)), 0);
}

}  // namespace
