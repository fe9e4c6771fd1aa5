#include "itemsets/scoring/otey_scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/korvath_test_support.h"

namespace {

using korvath_test::RunScorer;
using korvath_test::Scored;

Scored Otey(const standalone::Array& matrix, double f, int32_t k, bool log = false) {
  return RunScorer(ScoreOtey, matrix.get(), f, k, log, "fimOtey ");
}

// Sum over t of entry / t, the entries that are 0 left out, in t order.
double Score(std::initializer_list<double> entries) {
  double score = 0.0;
  double t = 1.0;
  for (double entry : entries) {
    if (entry != 0) score += entry / t;
    t += 1.0;
  }
  return score;
}

TEST(ScoreOtey, WeighsTheInfrequentSubsetsOfEachRecordByOneOverTheirSize) {
  // The worked example: M = 3, frequent {1}, {2}, {1, 2} (threshold 2 of
  // four non-empty transactions); the record 4 5 6 contains none of them.
  const Scored scored =
      Otey(standalone::Matrix(4, 3, {1, 2, 3, 1, 2, 0, 1, 2, 0, 4, 5, 6}), 0.5, 1);
  ASSERT_TRUE(scored.ran);
  EXPECT_EQ(scored.recordCount, 4);
  EXPECT_EQ(scored.attributeCount, 3);
  const double common = Score({1, 2, 1});
  EXPECT_EQ(scored.scores, (std::vector<double>{common, common, common, Score({3, 3, 1})}));
  EXPECT_EQ(scored.flags, (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_EQ(scored.leakedBlocks, 0);
}

TEST(ScoreOtey, SmallAndDegenerateWidths) {
  struct Case {
    const char* name;
    standalone::Array matrix;
    double f;
    int32_t k;
    std::vector<double> scores;
    std::vector<int32_t> flags;
  };
  Case cases[] = {
      // M = 1: the list is {1}; 1 is frequent (2 of 3 at threshold 2), 2 is
      // not, and the empty record contains nothing.
      {"one column", standalone::Matrix(4, 1, {1, 1, 2, 0}), 0.67, 1, {0, 0, 1, 1}, {0, 0, 1, 0}},
      // M = 2 with nothing frequent: every record scores 2/1 + 1/2.
      {"nothing frequent",
       standalone::Matrix(3, 2, {1, 2, 3, 4, 5, 6}),
       1.0,
       1,
       {2.5, 2.5, 2.5},
       {1, 0, 0}},
      // A record with fewer than M items still starts from C(M, t).
      {"short record",
       standalone::Matrix(3, 2, {1, 2, 1, 2, 1, 0}),
       0.5,
       1,
       {Score({0, 0}), Score({0, 0}), Score({1, 1})},
       {0, 0, 1}},
      // M = 0: no subset sizes, every score 0.
      {"no columns", standalone::OfClass(mxDOUBLE_CLASS, {3, 0}), 0.5, 2, {0, 0, 0}, {1, 1, 0}},
  };
  for (Case& c : cases) {
    const Scored scored = Otey(c.matrix, c.f, c.k);
    ASSERT_TRUE(scored.ran) << c.name;
    EXPECT_EQ(scored.scores, c.scores) << c.name;
    EXPECT_EQ(scored.flags, c.flags) << c.name;
    EXPECT_EQ(scored.leakedBlocks, 0) << c.name;
  }
}

TEST(ScoreOtey, CountsTheSubsetsOfWideTablesExactly) {
  // Two records of distinct values, f = 1: nothing is frequent, so the log
  // shows the initial counts and every record keeps them all.
  for (int m : {34, 40, 66}) {
    std::vector<double> values;
    for (int i = 0; i < 2 * m; ++i) values.push_back(i + 1);
    const Scored scored = Otey(standalone::Matrix(2, m, values), 1.0, 0, true);
    ASSERT_TRUE(scored.ran) << m;
    EXPECT_EQ(scored.leakedBlocks, 0) << m;
    ASSERT_EQ(scored.logNames.size(), 1u) << m;
    EXPECT_EQ(scored.scores[0], scored.scores[1]) << m;
    EXPECT_NE(scored.log.find("\n1-Subsets: " + std::to_string(m) + "\n"), std::string::npos);
    EXPECT_NE(scored.log.find("\n" + std::to_string(m) + "-Subsets: 1\n\n"), std::string::npos);
    const char* middle = m == 34   ? "17-Subsets: 2333606220\n"
                         : m == 40 ? "20-Subsets: 137846528820\n"
                                   : "33-Subsets: 7219428434016265740\n";
    EXPECT_NE(scored.log.find(middle), std::string::npos) << m;
  }
}

TEST(ScoreOtey, RefusesKNotSmallerThanNAndLeavesTheRecordAlone) {
  for (int32_t k : {3, 4}) {
    const Scored scored = Otey(standalone::Matrix(3, 2, {1, 2, 1, 2, 1, 0}), 0.5, k, true);
    EXPECT_FALSE(scored.ran) << k;
    EXPECT_EQ(scored.recordCount, -7) << k;
    EXPECT_EQ(scored.attributeCount, -7) << k;
    EXPECT_FALSE(scored.arrays) << k;
    EXPECT_TRUE(scored.logNames.empty()) << k;
    EXPECT_EQ(scored.leakedBlocks, 0) << k;
  }
}

}  // namespace
