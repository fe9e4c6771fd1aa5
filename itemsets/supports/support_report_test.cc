/*
 * Checks the counting, the report over several supports, the choice of a support and the step from
 * threshold to support, with the real miner behind them. Expected values are worked out by hand
 * from tiny tables. The fixture's table has N = 4, and thresholds 1, 2, 3 and 4 give 7, 5, 2 and 0
 * itemsets; the budgets, stops and choices expected below follow from that series, so a changed
 * entry means reworking them together.
 */
#include "itemsets/supports/support_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/support_threshold.h"

namespace {

using Outcome = SupportCount::Outcome;

// Four records with items and one without (not counted in N):
//   {1, 2, 3}, {1, 2}, {1, 3}, {2}, {}
// Supports: 1 and 2 in 3 records, 3 in 2; {1,2} and {1,3} in 2, {2,3} and
// {1,2,3} in 1.
class SmallTable : public ::testing::Test {
 protected:
  // Column-major, 5 x 3.
  std::vector<double> values_ = {1, 1, 1, 2, 0,  // column 1
                                 2, 2, 3, 0, 0,  // column 2
                                 3, 0, 0, 0, 0};
  // Points into values_, so it has to be declared after it: members are initialised in declaration
  // order. An item's column carries no meaning, as the third record has its 3 in column 2.
  TableView table_{values_.data(), 5, 3};
};

TEST_F(SmallTable, CountsEachSupportBySizeWithTheContainedItemsets) {
  struct Case {
    double support;
    uint64_t threshold;
    std::vector<uint64_t> perSize;
    uint64_t contained;  // the supports added up
  };
  // Thresholds are taken of N = 4, not of the 5 rows: support 1.0 gives 4.
  const Case cases[] = {
      {0.25, 1, {3, 3, 1}, 3 + 3 + 2 + 2 + 2 + 1 + 1},
      {0.5, 2, {3, 2}, 3 + 3 + 2 + 2 + 2},
      {0.75, 3, {2}, 3 + 3},
      {1.0, 4, {}, 0},
  };
  for (const Case& c : cases) {
    const SupportCount count = CountFrequentItemsets(table_, c.support, {});
    EXPECT_EQ(count.outcome, Outcome::kComplete) << c.support;
    EXPECT_EQ(count.transactions, 4u) << c.support;
    EXPECT_EQ(count.threshold, c.threshold) << c.support;
    EXPECT_EQ(count.perSize, c.perSize) << c.support;
    uint64_t total = 0;
    for (uint64_t n : c.perSize) total += n;
    EXPECT_EQ(count.itemsets, total) << c.support;
    EXPECT_EQ(count.containedItemsets, c.contained) << c.support;
    // At support 1.0 nothing is frequent, and then no nodes, store or transactions may be charged
    // either.
    EXPECT_EQ(count.memoryBytes > 0, total > 0) << c.support;
  }
}

TEST_F(SmallTable, StopsBetweenLevelsOnceTheBudgetIsPassed) {
  SupportReportOptions options;
  options.maxItemsets = 3;  // the 3 items fit, the pairs pass it
  const SupportCount stopped = CountFrequentItemsets(table_, 0.25, options);
  EXPECT_EQ(stopped.outcome, Outcome::kOverBudget);
  // The watch sees a level once the next one is being made. After the items 3 > 3 is false, so the
  // pairs are counted; then 6 > 3 stops the run before the triple.
  EXPECT_EQ(stopped.perSize, (std::vector<uint64_t>{3, 3}));
  EXPECT_EQ(stopped.itemsets, 6u);
  EXPECT_EQ(stopped.containedItemsets, 3u + 3 + 2 + 2 + 2 + 1);
  EXPECT_EQ(stopped.threshold, 1u);
  EXPECT_FALSE(stopped.AtMost(3));

  // The last level passing it: complete, but over.
  options.maxItemsets = 6;
  const SupportCount over = CountFrequentItemsets(table_, 0.25, options);
  EXPECT_EQ(over.outcome, Outcome::kComplete);
  EXPECT_EQ(over.itemsets, 7u);
  EXPECT_FALSE(over.AtMost(6));

  // A memory budget too small for the first level.
  options.maxItemsets = 1000;
  options.memoryBudget = 1;
  EXPECT_EQ(CountFrequentItemsets(table_, 0.25, options).outcome, Outcome::kOverMemory);
}

TEST_F(SmallTable, TheMinersBudgetFollowsTheTableAndTheItemsetBudget) {
  const uint64_t most = DefaultMiningMemoryBudget();
  const uint64_t base = uint64_t{64} << 20;
  // 15 is 5 x 3 entries, the zeros included.
  EXPECT_EQ(ReportMemoryBudget(table_, 1000), std::min(most, base + 256 * 1000 + 16 * 15));
  // Without the saturation, UINT64_MAX * 256 would wrap round.
  EXPECT_EQ(ReportMemoryBudget(table_, UINT64_MAX), most);
  EXPECT_EQ(CountFrequentItemsets(table_, 0.5, {}).memoryBudget,
            ReportMemoryBudget(table_, SupportReportOptions().maxItemsets));
}

TEST_F(SmallTable, ReportMinesNoSupportBelowOneThatPassedTheBudget) {
  SupportReportOptions options;
  options.maxItemsets = 5;
  const SupportReport report = ReportSupports(table_, {0.25, 1.0, 0.5, 0.1}, options);
  ASSERT_EQ(report.refusal.kind, RefusalKind::kNone);
  ASSERT_EQ(report.rows.size(), 4u);
  // The pairs bring the count to 6 > 5, so 0.25 becomes the bound: 1.0 and 0.5 lie above it and
  // are still mined, 0.1 is not.
  EXPECT_EQ(report.rows[0].outcome, Outcome::kOverBudget);
  EXPECT_EQ(report.rows[1].outcome, Outcome::kComplete);
  EXPECT_EQ(report.rows[1].itemsets, 0u);
  EXPECT_EQ(report.rows[2].outcome, Outcome::kComplete);
  EXPECT_EQ(report.rows[2].itemsets, 5u);
  EXPECT_EQ(report.rows[3].outcome, Outcome::kNotMined);
  // Taken from the first mined row, though that run was stopped. The threshold is then 1, the
  // lowest there is, as 0.1 x 4 is below one record.
  EXPECT_EQ(report.rows[3].transactions, 4u);
  EXPECT_EQ(report.rows[3].threshold, 1u);
}

TEST_F(SmallTable, ChoosesTheLowestSupportWithinTheBudget) {
  struct Case {
    uint64_t maxItemsets;
    uint64_t threshold;
    uint64_t itemsets;
  };
  // For budget 6 the halving probes t = 2 (5 itemsets, fits), then t = 1 (7, too many) and settles
  // on 2. For 1 and 0 no probe fits, so the count kept is that of the first run at support 1.
  const Case cases[] = {{100, 1, 7}, {7, 1, 7}, {6, 2, 5}, {5, 2, 5}, {2, 3, 2}, {1, 4, 0},
                        {0, 4, 0}};
  for (const Case& c : cases) {
    const SupportChoice choice = ChooseMinimumSupport(table_, c.maxItemsets);
    ASSERT_TRUE(choice.found) << c.maxItemsets;
    EXPECT_EQ(SupportThreshold(4, choice.minimumSupport), c.threshold) << c.maxItemsets;
    EXPECT_EQ(choice.count.itemsets, c.itemsets) << c.maxItemsets;
    EXPECT_EQ(choice.count.outcome, Outcome::kComplete) << c.maxItemsets;
  }
}

TEST(SupportChoice, NoneWhenEvenTheHighestSupportPassesTheBudget) {
  // Three equal records: at t = N every item and every combination is
  // frequent, 2^3 - 1 itemsets.
  const std::vector<double> values = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  const TableView table{values.data(), 3, 3};
  // Budget 6 equals the items and pairs together, so the run isn't stopped before the triple and
  // the count is the full 7; a budget of 5 would end it at 6.
  const SupportChoice choice = ChooseMinimumSupport(table, 6);
  EXPECT_FALSE(choice.found);
  EXPECT_EQ(choice.count.itemsets, 7u);
  EXPECT_TRUE(ChooseMinimumSupport(table, 7).found);
}

// Zero and negative entries are no items, so N = 0. The choice has to return before the search,
// which would divide by N.
TEST(SupportChoice, TableWithoutItemsIsWithinAnyBudget) {
  const std::vector<double> values = {0, 0, -1, 0};
  const TableView table{values.data(), 2, 2};
  const SupportChoice choice = ChooseMinimumSupport(table, 0);
  EXPECT_TRUE(choice.found);
  EXPECT_EQ(choice.count.transactions, 0u);
  EXPECT_EQ(choice.count.itemsets, 0u);
}

TEST(SupportReportInput, RefusesAnEntryBeyondTheItemRange) {
  // The second entry is 2^32, past the limit of 2^31. Both entry points check the table before any
  // mining, hence no rows.
  const std::vector<double> values = {1, 4294967296.0};
  const TableView table{values.data(), 2, 1};
  const SupportReport report = ReportSupports(table, {0.5}, {});
  EXPECT_EQ(report.refusal.kind, RefusalKind::kInput);
  EXPECT_TRUE(report.rows.empty());
  EXPECT_EQ(ChooseMinimumSupport(table, 10).refusal.kind, RefusalKind::kInput);
}

TEST(SupportForThreshold, ShortestFractionThatGivesTheThreshold) {
  struct Case {
    uint32_t transactions;
    uint64_t threshold;
    double expected;
  };
  // For 1625 of 8124 the fractions tried are 0.3, 0.21, 0.201 and 0.2001, rounded up at each digit
  // count; the first three give thresholds that are too high.
  const Case cases[] = {
      {8124, 1625, 0.2001},  // 0.2 gives 1624
      {4, 1, 0.3},           // one digit is enough
      {4, 4, 1.0},
      {3, 1, 0.4},
      // 0.29 x 100 is 28.999999999999996 in doubles: the next double up.
      {100, 29, std::nextafter(0.29, 1.0)},
      {1, 1, 1.0},
      {4294967295u, 4294967295u, 1.0},
  };
  for (const Case& c : cases) {
    const double support = SupportForThreshold(c.transactions, c.threshold);
    // Compared exactly, since one double lower can already give t - 1.
    EXPECT_EQ(support, c.expected) << c.transactions << " " << c.threshold;
    EXPECT_EQ(SupportThreshold(c.transactions, support), c.threshold) << c.expected;
  }
}

}  // namespace
