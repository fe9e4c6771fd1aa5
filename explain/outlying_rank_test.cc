/*
 * Checks ranks against hand-worked orders and against the real selection. The table of cases
 * covers ties, signed zeros and a NaN before or after other records; the random test ties each
 * rank to FlagMostExtreme by comparing the flagged records for every k from 0 to 40.
 */
#include "explain/outlying_rank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/flag_most_extreme.h"

namespace {

TEST(OutlyingRanks, FollowTheFlaggingPasses) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<double> scores;
    ScoreDirection direction;
    std::vector<uint32_t> ranks;
  };
  const Case cases[] = {
      {"lower first, ties by index", {0.5, 0.2, 0.5, 0.1}, ScoreDirection::kLowerIsOutlying,
       {3, 2, 4, 1}},
      {"higher first", {0.5, 0.2, 0.5, 0.1}, ScoreDirection::kHigherIsOutlying, {1, 3, 2, 4}},
      {"-0 and +0 tie", {0.0, -0.0, 1.0}, ScoreDirection::kLowerIsOutlying, {1, 2, 3}},
      // A pass whose first unflagged record is NaN takes it.
      {"NaN first is taken first", {nan, 0.3, 0.1}, ScoreDirection::kLowerIsOutlying, {1, 3, 2}},
      {"NaN later waits for the records before it", {0.3, nan, 0.1},
       ScoreDirection::kLowerIsOutlying, {2, 3, 1}},
  };
  // In the last case the passes take 0.1, then 0.3, then the NaN, which gives {2, 3, 1}.
  for (const Case& c : cases) {
    EXPECT_EQ(OutlyingRanks(c.scores, c.direction), c.ranks) << c.name;
  }
}

// The first k ranks are the records the selection flags, for every k.
TEST(OutlyingRanks, TheKFirstAreTheFlaggedOnes) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> level(0, 6);
  for (int round = 0; round < 20; ++round) {
    std::vector<double> scores(40);
    // Two separate draws: the first makes about one score in seven NaN, the second picks one of
    // seven values from 0 to 1.5, so ties are common among 40 records.
    for (double& score : scores) score = level(random) == 6 ? std::nan("") : level(random) / 4.0;
    const std::vector<uint32_t> ranks = OutlyingRanks(scores, ScoreDirection::kLowerIsOutlying);
    for (int64_t k = 0; k <= 40; ++k) {
      std::vector<int32_t> flags(40, 0);
      FlagMostExtreme(scores.data(), 40, k, ScoreDirection::kLowerIsOutlying, flags.data());
      for (size_t r = 0; r < 40; ++r) {
        ASSERT_EQ(flags[r] == 1, ranks[r] <= k) << "round " << round << ", k " << k;
      }
    }
  }
}

}  // namespace
