#include "cli/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Evaluation, PrecisionAndRecallAtK) {
  const Evaluation e = EvaluateFlags({1, 0, 1, 0, 0}, {true, true, false, false, true});
  EXPECT_EQ(e.records, 5u);
  EXPECT_EQ(e.flagged, 2u);
  EXPECT_EQ(e.classSize, 3u);
  EXPECT_EQ(e.hits, 1u);
  EXPECT_DOUBLE_EQ(e.precision, 0.5);
  EXPECT_DOUBLE_EQ(e.recall, 1.0 / 3.0);
  EXPECT_TRUE(std::isnan(EvaluateFlags({0, 0}, {true, false}).precision));
  EXPECT_TRUE(std::isnan(EvaluateFlags({1, 0}, {false, false}).recall));
}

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
    if (std::isnan(c.auc)) {
      EXPECT_TRUE(std::isnan(auc)) << c.name;
    } else {
      EXPECT_DOUBLE_EQ(auc, c.auc) << c.name;
    }
  }
}

}  // namespace
