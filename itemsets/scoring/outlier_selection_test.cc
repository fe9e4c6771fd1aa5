#include "itemsets/scoring/outlier_selection.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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

}  // namespace
