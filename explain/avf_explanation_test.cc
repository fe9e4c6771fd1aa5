#include "explain/avf_explanation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "entropy/selbrin_detectors.h"
#include "explain/test_views.h"

namespace {

using explaintest::View;

// colour: red red red blue; size: 1 1 2 2. Record 3 holds the one blue (1
// of 4) and a size shared by 2: (1 + 2) / 8.
TEST(AvfExplanation, ListsTheRecordsValuesRarestFirst) {
  const std::vector<double> values = {1, 1, 1, 2, 1, 1, 2, 2};
  const TableView table = View(values, 4, 2);
  DetectorOptions options;
  options.k = 1;
  const DetectionResult result = DetectAvf(table, options);
  const AvfExplanation e = AvfExplainer(table, result.scores).Explain(3);
  ASSERT_EQ(e.values.size(), 2u);
  EXPECT_EQ(e.values[0].column, 0u);
  EXPECT_EQ(e.values[0].code, 2);
  EXPECT_EQ(e.values[0].count, 1u);
  EXPECT_EQ(e.values[1].column, 1u);
  EXPECT_EQ(e.values[1].count, 2u);
  EXPECT_EQ(e.countSum, 3u);
  EXPECT_EQ(e.score, 0.375);
  EXPECT_EQ(e.rank, 1u);
  EXPECT_EQ(AvfExplainer(table, result.scores).Explain(0).rank, 2u);
}

// The counts give the detector's score back bit for bit, on tables with
// many columns (several groups of the detector's summing), NaN entries and
// negative codes.
TEST(AvfExplanation, CountsReproduceTheScoreBits) {
  std::mt19937 random(11);
  for (uint32_t columns : {1u, 3u, 4u, 9u, 17u}) {
    const uint32_t rows = 97;
    std::uniform_int_distribution<int> code(-2, 5);
    std::vector<double> values(static_cast<size_t>(rows) * columns);
    for (double& v : values) {
      const int c = code(random);
      v = c == 5 ? std::nan("") : c + 0.5;
    }
    const TableView table = View(values, rows, columns);
    DetectorOptions options;
    options.k = 5;
    const DetectionResult result = DetectAvf(table, options);
    ASSERT_FALSE(result.Refused());
    const AvfExplainer explainer(table, result.scores);
    for (uint32_t r = 0; r < rows; ++r) {
      const AvfExplanation e = explainer.Explain(r);
      uint64_t sum = 0;
      for (const AvfValue& value : e.values) sum += value.count;
      const double score =
          static_cast<double>(sum) / static_cast<double>(static_cast<uint64_t>(rows) * columns);
      ASSERT_EQ(std::memcmp(&score, &result.scores[r], sizeof score), 0)
          << columns << " columns, record " << r;
      ASSERT_EQ(e.rank <= 5, result.flags[r] == 1) << columns << " columns, record " << r;
    }
  }
}

}  // namespace
