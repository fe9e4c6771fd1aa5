#include "itemsets/scoring/fpof_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/korvath_test_support.h"

namespace {

using korvath_test::RunScorer;
using korvath_test::Scored;

Scored Fpof(const standalone::Array& matrix, double f, int32_t k, bool log = false) {
  return RunScorer(ScoreFPOF, matrix.get(), f, k, log, "fimFPOF ");
}

// The worked example: four records, {b} (support 2) then {a} (support 3)
// then {a, b} (support 2); a = 1, b = 2. Three non-empty transactions at
// f = 0.5 give the threshold 1.
standalone::Array WorkedExample() { return standalone::Matrix(4, 2, {1, 2, 1, 2, 1, 0, 0, 0}); }

TEST(ScoreFPOF, SumsTheSupportsOfTheContainedItemsetsInListOrder) {
  const Scored scored = Fpof(WorkedExample(), 0.5, 1);
  ASSERT_TRUE(scored.ran);
  EXPECT_EQ(scored.recordCount, 4);
  EXPECT_EQ(scored.attributeCount, -7);
  double both = 0.0;
  both += 2.0 / 4.0;
  both += 3.0 / 4.0;
  both += 2.0 / 4.0;
  both = both / 3.0;
  const std::vector<double> expected = {both, both, (0.0 + 3.0 / 4.0) / 3.0, 0.0 / 3.0};
  EXPECT_EQ(scored.scores, expected);  // bit for bit
  EXPECT_EQ(scored.flags, (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_TRUE(scored.logNames.empty());
  EXPECT_EQ(scored.leakedBlocks, 0);
}

TEST(ScoreFPOF, AnItemsetPresentOnlyInPartIsNotContained) {
  // Supports: 1 -> 4, 2 -> 3, {1, 2} -> 2; codes 0 = value 2, 1 = value 1,
  // so the pair is tested as 2 then 1 and the record {2} holds only its
  // first item.
  const Scored scored =
      Fpof(standalone::Matrix(6, 2, {1, 2, 1, 2, 1, 0, 2, 0, 1, 0, 0, 0}), 0.5, 2);
  ASSERT_TRUE(scored.ran);
  EXPECT_EQ(scored.scores[3], (0.0 + 3.0 / 6.0) / 3.0);
  EXPECT_EQ(scored.scores[2], (0.0 + 4.0 / 6.0) / 3.0);
  EXPECT_EQ(scored.flags, (std::vector<int32_t>{0, 0, 0, 1, 0, 1}));
}

TEST(ScoreFPOF, AnEmptyItemsetListMakesEveryScoreNaNAndFlagsTheFirstK) {
  // f = 2 puts the threshold above every support.
  const Scored scored = Fpof(WorkedExample(), 2.0, 2);
  ASSERT_TRUE(scored.ran);
  for (double score : scored.scores) EXPECT_TRUE(std::isnan(score));
  EXPECT_EQ(scored.flags, (std::vector<int32_t>{1, 1, 0, 0}));
}

TEST(ScoreFPOF, KBelowOneScoresAndLogsButFlagsNothing) {
  for (int32_t k : {0, -3}) {
    const Scored scored = Fpof(WorkedExample(), 0.5, k, true);
    ASSERT_TRUE(scored.ran) << k;
    EXPECT_EQ(scored.flags, (std::vector<int32_t>{0, 0, 0, 0})) << k;
    ASSERT_EQ(scored.logNames.size(), 1u) << k;
    EXPECT_NE(scored.log.find("\n0.000000\t\t0"), std::string::npos) << k;
  }
}

TEST(ScoreFPOF, RefusesKNotSmallerThanNAndLeavesTheRecordAlone) {
  for (int32_t k : {4, 5, 2147483647}) {
    const Scored scored = Fpof(WorkedExample(), 0.5, k, true);
    EXPECT_FALSE(scored.ran) << k;
    EXPECT_EQ(scored.recordCount, -7) << k;
    EXPECT_FALSE(scored.arrays) << k;
    EXPECT_TRUE(scored.logNames.empty()) << k;
    EXPECT_EQ(scored.leakedBlocks, 0) << k;
  }
  // No record at all: every k from 0 up is refused.
  EXPECT_FALSE(Fpof(standalone::OfClass(mxDOUBLE_CLASS, {0, 2}), 0.5, 0).ran);
}

}  // namespace
