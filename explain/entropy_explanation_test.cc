#include "explain/entropy_explanation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "entropy/selbrin_detectors.h"
#include "explain/test_views.h"

namespace {

using explaintest::View;

// colour: r r r b; size: S S S L; greedy flags record 3. Without it the rest
// is constant (0 bits); with it each column splits 3 : 1 of 4,
// H = 0.75 log2(4/3) + 0.25 log2 4.
TEST(EntropyExplanation, DropOfTakingTheRecordOut) {
  const std::vector<double> values = {1, 1, 1, 2, 1, 1, 1, 2};
  const TableView table = View(values, 4, 2);
  DetectorOptions options;
  options.k = 1;
  const DetectionResult result = DetectGreedy(table, options);
  ASSERT_EQ(result.flags, (std::vector<int32_t>{0, 0, 0, 1}));
  const EntropyExplainer explainer(table, result.flags, result.picks);
  const double column = 0.75 * std::log2(4.0 / 3.0) + 0.25 * 2.0;

  const EntropyExplanation odd = explainer.Explain(3);
  EXPECT_TRUE(odd.flagged);
  EXPECT_EQ(odd.pick, 1u);
  EXPECT_NEAR(odd.withRecord, 2 * column, 1e-12);
  EXPECT_EQ(odd.withoutRecord, 0.0);
  EXPECT_NEAR(odd.drop, 2 * column, 1e-12);
  ASSERT_EQ(odd.columns.size(), 2u);
  EXPECT_NEAR(odd.columns[0].drop, column, 1e-12);
  EXPECT_EQ(odd.columns[0].sharedBy, 0u);
  EXPECT_EQ(odd.columns[0].code, 2);

  const EntropyExplanation usual = explainer.Explain(0);
  EXPECT_FALSE(usual.flagged);
  EXPECT_EQ(usual.pick, 0u);
  EXPECT_EQ(usual.drop, 0.0);
  EXPECT_EQ(usual.columns[0].sharedBy, 2u);
}

// Columns are ordered by what they give: a column where the record holds
// the common value gives a negative drop.
TEST(EntropyExplanation, ColumnsLargestDropFirst) {
  // a: 1 1 1 1 2 2; b: 1 1 1 1 1 2. Nothing flagged (k = 0).
  const std::vector<double> values = {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 2};
  const TableView table = View(values, 6, 2);
  const std::vector<int32_t> flags(6, 0);
  const EntropyExplainer explainer(table, flags, {});
  const EntropyExplanation e = explainer.Explain(5);  // a = 2 (shared by 1), b = 2 (alone)
  ASSERT_EQ(e.columns.size(), 2u);
  EXPECT_EQ(e.columns[0].column, 1u);
  EXPECT_EQ(e.columns[1].column, 0u);
  EXPECT_GT(e.columns[0].drop, e.columns[1].drop);
  const EntropyExplanation common = explainer.Explain(0);
  EXPECT_LT(common.columns.back().drop, 0.0);
  EXPECT_NEAR(common.drop, common.columns[0].drop + common.columns[1].drop, 1e-12);
}

}  // namespace
