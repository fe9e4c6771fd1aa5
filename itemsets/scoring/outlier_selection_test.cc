#include "itemsets/scoring/outlier_selection.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "itemsets/reference/reference_apriori.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(OutlierSelection, FlagsTheKMostExtremeWithTiesToTheLowerIndexAndNaNNeverMoving) {
  struct Case {
    const char* name;
    std::vector<double> scores;
    int32_t k;
    std::vector<int32_t> lowest;   // FPOF
    std::vector<int32_t> highest;  // Otey
  };
  const Case cases[] = {
      {"distinct", {0.4, 0.1, 0.9, 0.3}, 2, {0, 1, 0, 1}, {1, 0, 1, 0}},
      {"ties go to the lower index",
       {0.5, 0.2, 0.2, 0.5, 0.2},
       2,
       {0, 1, 1, 0, 0},
       {1, 0, 0, 1, 0}},
      {"all equal", {1, 1, 1, 1}, 3, {1, 1, 1, 0}, {1, 1, 1, 0}},
      {"k = 0", {3, 1, 2}, 0, {0, 0, 0}, {0, 0, 0}},
      {"k negative", {3, 1, 2}, -4, {0, 0, 0}, {0, 0, 0}},
      {"k = n - 1", {3, 1, 2}, 2, {0, 1, 1}, {1, 0, 1}},
      // A NaN first candidate holds its pass: nothing replaces it.
      {"NaN first", {kNaN, 0.1, 0.9}, 1, {1, 0, 0}, {1, 0, 0}},
      // A NaN record never replaces a candidate, so it is flagged only when
      // a pass starts on it.
      {"NaN later", {0.5, kNaN, 0.1, 0.9}, 2, {1, 0, 1, 0}, {1, 0, 0, 1}},
      {"NaN reached", {0.1, kNaN, 0.5}, 2, {1, 1, 0}, {1, 0, 1}},
      {"all NaN", {kNaN, kNaN, kNaN, kNaN}, 2, {1, 1, 0, 0}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const int32_t n = static_cast<int32_t>(c.scores.size());
    std::vector<int32_t> flags(c.scores.size(), 0);
    itemset_scoring::FlagLowestScores(c.scores.data(), flags.data(), n, c.k);
    EXPECT_EQ(flags, c.lowest) << c.name;
    flags.assign(c.scores.size(), 0);
    itemset_scoring::FlagHighestScores(c.scores.data(), flags.data(), n, c.k);
    EXPECT_EQ(flags, c.highest) << c.name;
  }
}

// One ordering in place of k passes: the same flags as the literal passes
// on scores full of ties, NaN and both zeros, for every k from below 0 to
// beyond N.
TEST(OutlierSelection, GivesTheFlagsOfTheLiteralPasses) {
  std::mt19937 random(17);
  const double pool[] = {0.0, -0.0, 1.0, 2.0, 2.0, -1.5, kNaN, 1e-300, 3.25, -0.0};
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(random() % 40);
    std::vector<double> scores;
    const bool manyNaN = trial % 5 == 0;
    for (int32_t i = 0; i < n; ++i) {
      scores.push_back(manyNaN && random() % 2 ? kNaN : pool[random() % 10]);
    }
    for (int32_t k : {-3, 0, 1, 2, n / 2, n - 2, n - 1, n, n + 3}) {
      for (bool lowest : {true, false}) {
        std::vector<int32_t> expected(size_t(n), 0);
        reference::FlagByPasses(scores.data(), expected.data(), n, k, lowest);
        std::vector<int32_t> flags(size_t(n), 0);
        if (lowest) {
          itemset_scoring::FlagLowestScores(scores.data(), flags.data(), n, k);
        } else {
          itemset_scoring::FlagHighestScores(scores.data(), flags.data(), n, k);
        }
        ASSERT_EQ(flags, expected)
            << "trial " << trial << " k " << k << (lowest ? " lowest" : " highest");
      }
    }
  }
}

}  // namespace
