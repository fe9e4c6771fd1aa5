#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "explain/fpof_explanation.h"
#include "explain/otey_explanation.h"
#include "itemsets/scoring/korvath_detectors.h"
#include "runlog/run_log.h"
#include "explain/test_views.h"

namespace {

using explaintest::View;

// colour: red (1) x 4, blue (2); shape: round (3) x 3, square (4) x 2. At a
// minimum support of 0.4 (2 records) the frequent itemsets are {red} 4,
// {round} 3, {square} 2 and {red, round} 3.
const std::vector<double> kColourShape = {1, 1, 1, 1, 2, 3, 3, 3, 4, 4};

std::vector<uint32_t> Items(const ItemsetSupport& itemset) { return itemset.items; }

TEST(FpofExplanation, CountsTheContainedItemsetsAndListsTheMostFrequentLacked) {
  const TableView table = View(kColourShape, 5, 2);
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.4;
  LearnedItemsets learned;
  const DetectionResult result = DetectFpof(table, options, &learned);
  ASSERT_EQ(result.flags[4], 1);
  const FpofExplainer explainer(learned, table, result.scores);
  EXPECT_EQ(explainer.ContainedCounts(), (std::vector<uint64_t>{3, 3, 3, 2, 1}));

  const FpofExplanation blue = explainer.Explain(4, 2);
  EXPECT_EQ(blue.items, (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(blue.contained, 1u);
  EXPECT_EQ(blue.medianContained, 3.0);
  EXPECT_EQ(blue.itemsets, 4u);
  EXPECT_EQ(blue.rank, 1u);
  EXPECT_EQ(blue.score, result.scores[4]);
  ASSERT_EQ(blue.lacked.size(), 2u);  // {red} 4, then {round} 3 (learned before {red, round})
  EXPECT_EQ(Items(blue.lacked[0]), (std::vector<uint32_t>{1}));
  EXPECT_EQ(blue.lacked[0].support, 4);
  EXPECT_EQ(Items(blue.lacked[1]), (std::vector<uint32_t>{3}));
  EXPECT_EQ(blue.lacked[1].support, 3);

  const FpofExplanation square = explainer.Explain(3, 10);
  ASSERT_EQ(square.lacked.size(), 2u);  // {round} and {red, round}
  EXPECT_EQ(Items(square.lacked[1]), (std::vector<uint32_t>{1, 3}));
}

// A run log that keeps its text.
class TextLog final : public RunLogSink {
 public:
  void Begin(const char*) override {}
  void Write(std::string_view text) override { text_.append(text); }
  void End() override {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The contained counts are the "Frequent Itemset Found" lines of each
// record's trace in the run log, on a seeded table with missing entries.
TEST(FpofExplanation, ContainedCountsAreTheRunLogsFoundLines) {
  std::mt19937 random(5);
  const uint32_t rows = 60;
  const uint32_t columns = 5;
  std::vector<double> values(rows * columns);
  std::uniform_int_distribution<int> category(0, 3);
  for (uint32_t j = 0; j < columns; ++j) {
    for (uint32_t i = 0; i < rows; ++i) {
      const int c = category(random);
      values[i + j * rows] = c == 0 ? 0 : c + 3 * j;  // 0: no item
    }
  }
  const TableView table = View(values, rows, columns);
  TextLog log;
  DetectorOptions options;
  options.k = 3;
  options.minimumSupport = 0.1;
  options.log = true;
  options.runLog = &log;
  LearnedItemsets learned;
  const DetectionResult result = DetectFpof(table, options, &learned);
  ASSERT_FALSE(result.Refused());
  std::vector<uint64_t> found;
  std::istringstream lines(log.Text());
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Current Transaction:", 0) == 0) found.push_back(0);
    if (line.rfind("Frequent Itemset Found.", 0) == 0) ++found.back();
  }
  EXPECT_EQ(FpofExplainer(learned, table, result.scores).ContainedCounts(), found);
}

TEST(OteyExplanation, GivesTheSmallestInfrequentSubsetsAndTheScoresCounts) {
  const TableView table = View(kColourShape, 5, 2);
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.4;
  LearnedItemsets learned;
  const DetectionResult result = DetectOtey(table, options, &learned);
  OteyExplainer explainer(learned, table, result.scores);
  struct Case {
    const char* name;
    uint32_t record;
    uint32_t smallestSize;
    std::vector<std::vector<uint32_t>> subsets;
    std::vector<int32_t> supports;
    std::vector<int64_t> infrequent;
    double score;
  };
  const Case cases[] = {
      // {blue} is infrequent (1 record); {blue, square} too but larger.
      {"blue square", 4, 1, {{2}}, {1}, {1, 1}, 1.5},
      {"red square", 3, 2, {{1, 4}}, {1}, {0, 1}, 0.5},
      {"red round", 0, 0, {}, {}, {0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    const OteyExplanation e = explainer.Explain(c.record, 10);
    EXPECT_EQ(e.smallestSize, c.smallestSize) << c.name;
    EXPECT_EQ(e.smallestCount, c.subsets.size()) << c.name;
    ASSERT_EQ(e.subsets.size(), c.subsets.size()) << c.name;
    for (size_t s = 0; s < e.subsets.size(); ++s) {
      EXPECT_EQ(e.subsets[s].items, c.subsets[s]) << c.name;
      EXPECT_EQ(e.subsets[s].support, c.supports[s]) << c.name;
    }
    EXPECT_EQ(e.infrequent, c.infrequent) << c.name;
    EXPECT_EQ(e.score, c.score) << c.name;
    EXPECT_EQ(result.scores[c.record], c.score) << c.name;
    EXPECT_TRUE(e.enumerated) << c.name;
  }
  EXPECT_EQ(explainer.Explain(4, 10).rank, 1u);
  EXPECT_EQ(explainer.Explain(3, 10).rank, 2u);
}

// Only the rarest subsets are listed, each support counted over the table.
TEST(OteyExplanation, ListsTheRarestFirstUpToTheLimit) {
  // Four columns, every value of record 0 unique: its four 1-subsets are
  // infrequent, each of support 1; the other records share one pattern.
  std::vector<double> values;
  for (uint32_t j = 0; j < 4; ++j) {
    values.push_back(100 + j);
    for (int i = 0; i < 5; ++i) values.push_back(1 + j);
  }
  const TableView table = View(values, 6, 4);
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.5;
  LearnedItemsets learned;
  const DetectionResult result = DetectOtey(table, options, &learned);
  OteyExplainer explainer(learned, table, result.scores);
  const OteyExplanation e = explainer.Explain(0, 2);
  EXPECT_EQ(e.smallestSize, 1u);
  EXPECT_EQ(e.smallestCount, 4u);
  ASSERT_EQ(e.subsets.size(), 2u);
  EXPECT_EQ(e.subsets[0].items, (std::vector<uint32_t>{100}));
  EXPECT_EQ(e.subsets[1].items, (std::vector<uint32_t>{101}));
  EXPECT_EQ(e.subsets[0].support, 1);
  EXPECT_EQ(e.infrequent, (std::vector<int64_t>{4, 6, 4, 1}));
}

}  // namespace
