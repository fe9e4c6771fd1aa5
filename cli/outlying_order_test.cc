/*
 * Checks the ranking against orders worked by hand and against the records FlagMostExtreme flags.
 * Random scores cover the scored methods for every k, while fixed picks and flags cover the
 * others.
 */
#include "cli/outlying_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/flag_most_extreme.h"

namespace {

// The flags stay zero but must be sized: their count gives n, and the scores are used when their
// size equals it.
DetectionResult Scored(std::vector<double> scores, ScoreDirection direction) {
  DetectionResult result;
  result.flags.assign(scores.size(), 0);
  result.scores = std::move(scores);
  result.direction = direction;
  return result;
}

TEST(OutlyingOrder, ScoresInTheMethodsDirectionTiesAndNaNAsItsPasses) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<double> scores;
    ScoreDirection direction;
    std::vector<size_t> order;
  };
  // In "higher", records 0, 2 and 1 go first; the NaN at 3 is then the first unflagged record, so
  // it precedes the 0.1 at 4.
  const Case cases[] = {
      {"lower", {0.5, 0.2, 0.2, nan, 0.1}, ScoreDirection::kLowerIsOutlying, {4, 1, 2, 0, 3}},
      {"higher", {0.5, 0.2, 0.5, nan, 0.1}, ScoreDirection::kHigherIsOutlying, {0, 2, 1, 3, 4}},
      // A pass whose first unflagged record is NaN takes it.
      {"NaN first", {nan, 0.3, nan, 0.1}, ScoreDirection::kLowerIsOutlying, {0, 3, 1, 2}},
      {"signed zeros tie", {0.0, -0.0, 1.0}, ScoreDirection::kLowerIsOutlying, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutlyingOrder(Scored(c.scores, c.direction)), c.order) << c.name;
  }
}

// Whatever the scores, the first k of the order are the records the
// selection flags for k.
TEST(OutlyingOrder, ItsFirstKAreTheFlaggedRecordsForEveryK) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 40; ++round) {
    const size_t n = 1 + random() % 30;
    std::vector<double> scores(n);
    for (double& score : scores) {
      const unsigned kind = random() % 8;
      // Few distinct values over up to 30 records make ties common, and -0.0 ties with 0.
      score = kind == 0 ? std::nan("") : kind == 1 ? -0.0 : static_cast<double>(random() % 5);
    }
    for (ScoreDirection direction :
         {ScoreDirection::kLowerIsOutlying, ScoreDirection::kHigherIsOutlying}) {
      const std::vector<size_t> order = OutlyingOrder(Scored(scores, direction));
      ASSERT_EQ(order.size(), n);
      for (size_t k = 0; k <= n; ++k) {
        std::vector<int32_t> flags(n, 0);
        FlagMostExtreme(scores.data(), n, static_cast<int64_t>(k), direction, flags.data());
        std::vector<int32_t> first(n, 0);
        // The flags compare sets, not order, but as k grows by one the added record fixes each
        // position in turn.
        for (size_t i = 0; i < k; ++i) first[order[i]] = 1;
        ASSERT_EQ(first, flags) << "round " << round << ", k " << k;
      }
    }
  }
}

TEST(OutlyingOrder, PicksThenFlagsForTheMethodsWithoutScores) {
  DetectionResult greedy;
  greedy.flags = {0, 0, 1, 0, 0, 1};
  // Record 5 before 2 shows that picks win over flags, which would put 2 first.
  greedy.picks = {5, 2};
  EXPECT_EQ(OutlyingOrder(greedy), (std::vector<size_t>{5, 2, 0, 1, 3, 4}));
  DetectionResult local;
  local.flags = {0, 1, 0, 1};
  EXPECT_EQ(OutlyingOrder(local), (std::vector<size_t>{1, 3, 0, 2}));
}

}  // namespace
