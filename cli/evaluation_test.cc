/*
 * Checks the measures against values worked out by hand, on inputs of at most five records. The
 * cases cover both score directions, ties, NaN scores and empty classes. The last test checks
 * which measures MeasureRun takes for a run with scores, with picks or with flags alone.
 */
#include "cli/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Evaluation, PrecisionAndRecallAtK) {
  // Records 0 and 2 are flagged and records 0, 1 and 4 are in the class, so record 0 is the one
  // hit: 1/2 and 1/3.
  const Evaluation e = EvaluateFlags({1, 0, 1, 0, 0}, {true, true, false, false, true});
  EXPECT_EQ(e.records, 5u);
  EXPECT_EQ(e.flagged, 2u);
  EXPECT_EQ(e.classSize, 3u);
  EXPECT_EQ(e.hits, 1u);
  EXPECT_DOUBLE_EQ(e.precision, 0.5);
  EXPECT_DOUBLE_EQ(e.recall, 1.0 / 3.0);
  // Nothing flagged, then an empty class: each leaves a zero denominator.
  EXPECT_TRUE(std::isnan(EvaluateFlags({0, 0}, {true, false}).precision));
  EXPECT_TRUE(std::isnan(EvaluateFlags({1, 0}, {false, false}).recall));
}

// In the interleaved case the class holds ranks 1 and 3, which gives (4 - 3) / (2 * 2) = 0.25.
// Three equal scores share rank 2, which gives (2 - 1) / (1 * 2) = 0.5.
TEST(Evaluation, RocAucFollowsTheMethodsDirection) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> scores;
    std::vector<bool> inClass;
    bool higherIsOutlying;
    double auc;
  } cases[] = {
      {"class lowest, low outlying", {0.1, 0.2, 0.8, 0.9}, {true, true, false, false}, false, 1},
      {"class lowest, high outlying", {0.1, 0.2, 0.8, 0.9}, {true, true, false, false}, true, 0},
      {"interleaved (ranks 1 and 3 of 4)", {1, 2, 3, 4}, {true, false, true, false}, true, 0.25},
      {"ties count one half", {5, 5, 5}, {true, false, false}, false, 0.5},
      {"one tie across the classes", {1, 2, 2}, {false, true, false}, true, 0.75},
      {"a NaN score", {1, nan, 2}, {true, false, false}, true, nan},
      {"empty class", {1, 2}, {false, false}, true, nan},
  };
  for (const Case& c : cases) {
    const double auc = RocAuc(c.scores, c.inClass, c.higherIsOutlying);
    // NaN is unequal even to itself, so EXPECT_DOUBLE_EQ could not check these cases.
    if (std::isnan(c.auc)) {
      EXPECT_TRUE(std::isnan(auc)) << c.name;
    } else {
      EXPECT_DOUBLE_EQ(auc, c.auc) << c.name;
    }
  }
}

TEST(Evaluation, AveragePrecisionAgainstValuesByHand) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> scores;
    std::vector<bool> inClass;
    bool higherIsOutlying;
    double ap;
  } cases[] = {
      // Ranks 1 and 3: (1/1 + 2/3) / 2.
      {"ranks 1 and 3", {0.9, 0.8, 0.7, 0.1}, {true, false, true, false}, true, 5.0 / 6.0},
      // The other direction, ranks 2 and 4: (1/2 + 2/4) / 2.
      {"lower outlying", {0.9, 0.8, 0.7, 0.1}, {true, false, true, false}, false, 0.5},
      {"perfect", {1, 2, 3}, {false, false, true}, true, 1},
      // A tie is one step: its class record counts the precision 1/2.
      {"a tie of two", {5, 5, 1}, {true, false, false}, true, 0.5},
      // Two of the class in a run of three (2/3 each), then the third at 4.
      {"a run, then one more", {3, 3, 3, 1}, {true, true, false, true}, true, 25.0 / 36.0},
      {"a NaN score", {1, nan, 2}, {true, false, false}, true, nan},
      {"empty class", {1, 2}, {false, false}, true, nan},
  };
  // The name is added to each expectation so that a failure tells which row of the table it comes
  // from.
  for (const Case& c : cases) {
    const double ap = AveragePrecision(c.scores, c.inClass, c.higherIsOutlying);
    if (std::isnan(c.ap)) {
      EXPECT_TRUE(std::isnan(ap)) << c.name;
    } else {
      EXPECT_DOUBLE_EQ(ap, c.ap) << c.name;
    }
  }
}

TEST(Evaluation, AveragePrecisionOfPicksCountsTheUnpickedAsZero) {
  // Class records at places 1 and 3: (1/1 + 2/3) / 2.
  EXPECT_DOUBLE_EQ(AveragePrecisionOfPicks({2, 0, 1}, {false, true, true, false}), 5.0 / 6.0);
  // One of two picked first, the other never: (1 + 0) / 2.
  EXPECT_DOUBLE_EQ(AveragePrecisionOfPicks({3, 1}, {true, false, false, true}), 0.5);
  // Without picks the class still has a record to find, so the result is 0 and not NaN.
  EXPECT_DOUBLE_EQ(AveragePrecisionOfPicks({}, {true, false}), 0);
  EXPECT_TRUE(std::isnan(AveragePrecisionOfPicks({0}, {false, false})));
}

TEST(Evaluation, MeasureRunTakesWhatTheMethodHas) {
  const std::vector<bool> inClass = {false, true, false, true};
  DetectionResult scored;
  scored.flags = {0, 1, 1, 0};
  scored.scores = {1, 4, 3, 2};
  scored.direction = ScoreDirection::kHigherIsOutlying;
  // picked and flagsOnly leave direction at its default, which has to be kNone for MeasureRun to
  // reach its other two branches.
  DetectionResult picked;
  picked.flags = {0, 1, 1, 0};
  picked.picks = {2, 1};
  DetectionResult flagsOnly;
  flagsOnly.flags = {0, 1, 0, 1};

  const RunMeasures s = MeasureRun(scored, inClass);
  EXPECT_DOUBLE_EQ(s.averagePrecision, (1.0 + 2.0 / 3.0) / 2);  // ranks 1 and 3
  // Counted from the lowest score, class records 3 and 1 have ranks 2 and 4: (6 - 3) / (2 * 2) =
  // 0.75.
  EXPECT_DOUBLE_EQ(s.rocAuc, 0.75);
  EXPECT_DOUBLE_EQ(s.precisionAtK, 0.5);
  EXPECT_FALSE(s.fromPicks);
  const RunMeasures p = MeasureRun(picked, inClass);
  EXPECT_DOUBLE_EQ(p.averagePrecision, (1.0 / 2.0) / 2);  // place 2, and one never picked
  EXPECT_TRUE(std::isnan(p.rocAuc));
  EXPECT_TRUE(p.fromPicks);
  // With neither scores nor picks there is no ranking to measure, only the flags, and both of them
  // fall on class records.
  const RunMeasures f = MeasureRun(flagsOnly, inClass);
  EXPECT_TRUE(std::isnan(f.averagePrecision));
  EXPECT_TRUE(std::isnan(f.rocAuc));
  EXPECT_DOUBLE_EQ(f.precisionAtK, 1);
}

}  // namespace
