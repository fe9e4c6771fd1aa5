#include "itemsets/scoring/row_term_adds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// A set of rows over `words` words, each empty, full or mixed, the words
// [lo, hi) of it to be added, and a term.
struct RandomSet {
  RandomSet(std::mt19937_64& random, size_t words) : bits(words) {
    for (uint64_t& word : bits) {
      const uint64_t kind = random() % 4;
      word = kind == 0 ? 0 : kind == 1 ? ~uint64_t{0} : random() & random();
    }
    lo = random() % words;
    hi = lo + random() % (words - lo + 1);
    term = static_cast<double>(1 + random() % 1000) / 8124.0;
  }
  std::vector<uint64_t> bits;
  size_t lo, hi;
  double term;
};

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Terms added call after call: both adders give the bits of adding one
// term at a time to each set row, and leave the rows outside the sets and
// the words outside [lo, hi) alone.
TEST(RowTermAddsTest, EveryAdderGivesTheBitsOfAddingRowByRow) {
  const size_t words = 6;
  std::mt19937_64 random(3);
  for (RowTermAdder add : {&AddTermToRows, FastestRowTermAdder()}) {
    std::vector<double> sums(64 * words, 0.0);
    std::vector<double> expected(64 * words, 0.0);
    for (int call = 0; call < 500; ++call) {
      const RandomSet set(random, words);
      add(sums.data(), set.bits.data(), set.lo, set.hi, set.term);
      for (size_t w = set.lo; w < set.hi; ++w) {
        for (size_t b = 0; b < 64; ++b) {
          if ((set.bits[w] >> b) & 1) expected[64 * w + b] += set.term;
        }
      }
    }
    EXPECT_TRUE(SameBits(sums, expected));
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
    RandomSet set(random, words);
    batch.Add(set.bits.data(), set.lo, set.hi, set.term);
    AddTermToRows(expected.data(), set.bits.data(), set.lo, set.hi, set.term);
    // The batch holds a copy: what the set holds now changes nothing.
    set.bits.assign(words, ~uint64_t{0});
    if (call % 97 == 0) batch.Finish();
  }
  batch.Finish();
  EXPECT_TRUE(SameBits(sums, expected));
}

// Sets of every count up to kRowTermSets, each added by both set adders
// over words cut into ranges (as workers share them out), against one
// call per set over all words.
TEST(RowTermAddsTest, TheSetAddersOverCutWordsGiveTheBitsOfOneCallPerSet) {
  const size_t words = 7;
  for (RowTermSetsAdder add : {&AddTermsToRows, FastestRowTermSetsAdder()}) {
    std::mt19937_64 random(11);
    std::vector<double> sums(64 * words, 0.0);
    std::vector<double> expected(64 * words, 0.0);
    for (int call = 0; call < 400; ++call) {
      const size_t count = 1 + call % kRowTermSets;
      std::vector<RandomSet> sets;
      for (size_t k = 0; k < count; ++k) sets.emplace_back(random, words);
      const uint64_t* from[kRowTermSets];
      uint32_t lo[kRowTermSets];
      uint32_t hi[kRowTermSets];
      double terms[kRowTermSets];
      for (size_t k = 0; k < count; ++k) {
        from[k] = sets[k].bits.data() + sets[k].lo;
        lo[k] = static_cast<uint32_t>(sets[k].lo);
        hi[k] = static_cast<uint32_t>(sets[k].hi);
        terms[k] = sets[k].term;
        AddTermToRows(expected.data(), sets[k].bits.data(), sets[k].lo, sets[k].hi, sets[k].term);
      }
      const uint32_t cut = static_cast<uint32_t>(random() % (words + 1));
      add(sums.data(), from, lo, hi, terms, count, 0, cut);
      add(sums.data(), from, lo, hi, terms, count, cut, static_cast<uint32_t>(words));
    }
    EXPECT_TRUE(SameBits(sums, expected));
  }
}

}  // namespace
