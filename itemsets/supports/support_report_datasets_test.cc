// The support report on the FIMI files, read by the benchmarks' readers
// into the matrix FPOF and Otey take: its counts against the files' known
// ones and against a run of the miner over the same transactions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/transaction_list_provider.h"
#include "itemsets/mining/apriori_miner.h"
#include "itemsets/supports/support_report.h"

namespace {

using Outcome = SupportCount::Outcome;

struct Loaded {
  bench::TransactionTable table;
  std::vector<double> matrix;
  TableView view;
};

Loaded Load(const std::string& file) {
  Loaded loaded;
  loaded.table = bench::LoadFimi(bench::DataDirectory() + "/" + file);
  loaded.matrix = bench::PaddedMatrix(loaded.table);
  loaded.view = TableView{loaded.matrix.data(), static_cast<uint32_t>(loaded.table.Count()),
                          static_cast<uint32_t>(loaded.table.longest)};
  return loaded;
}

// The miner's own tally for one support.
bench::MiningTally MinerTally(const bench::TransactionTable& table, double support) {
  bench::TransactionListProvider provider(table);
  AprioriMiner miner(nullptr);
  miner.Run(support, 0.0, provider);
  return provider.Tally();
}

void ExpectAgrees(const SupportCount& count, const bench::MiningTally& tally,
                  const std::string& what) {
  ASSERT_EQ(count.outcome, Outcome::kComplete) << what;
  EXPECT_EQ(count.itemsets, tally.itemsets) << what;
  EXPECT_EQ(count.containedItemsets, tally.sumSupports) << what;
  // The tally counts sizes from index 1.
  std::vector<uint64_t> perSize;
  if (tally.perSize.size() > 1) perSize.assign(tally.perSize.begin() + 1, tally.perSize.end());
  EXPECT_EQ(count.perSize, perSize) << what;
}

struct Anchor {
  std::string file;
  uint32_t transactions;
  uint64_t threshold;
  uint64_t itemsets;
};

// The counts the mining tests know (itemsets/mining/mining_datasets_test.cc).
TEST(SupportReportDatasets, KnownCountsAtTheirThresholds) {
  const Anchor anchors[] = {
      {"mushroom.dat", 8124, 1625, 53583},
      {"chess.dat", 3196, 1918, 254944},
      {"retail.dat", 88162, 9, 240852},
      {"T10I4D100K.dat", 100000, 10, 411365},
  };
  for (const Anchor& a : anchors) {
    const Loaded loaded = Load(a.file);
    const double support = SupportForThreshold(a.transactions, a.threshold);
    const SupportReport report = ReportSupports(loaded.view, {support}, {});
    ASSERT_EQ(report.rows.size(), 1u) << a.file;
    const SupportCount& count = report.rows[0];
    EXPECT_EQ(count.transactions, a.transactions) << a.file;
    EXPECT_EQ(count.threshold, a.threshold) << a.file;
    EXPECT_EQ(count.itemsets, a.itemsets) << a.file;
    ExpectAgrees(count, MinerTally(loaded.table, support), a.file);
  }
}

// A range of supports on mushroom, down to one that passes the budget.
TEST(SupportReportDatasets, MushroomRangeAgreesWithTheMinerUntilTheBudget) {
  const Loaded loaded = Load("mushroom.dat");
  SupportReportOptions options;
  options.maxItemsets = 100000;
  const std::vector<double> supports = {0.6, 0.4, 0.3, 0.2, 0.1, 0.05};
  const SupportReport report = ReportSupports(loaded.view, supports, options);
  ASSERT_EQ(report.rows.size(), supports.size());
  uint64_t previous = 0;
  for (size_t i = 0; i < 4; ++i) {
    const std::string what = "mushroom at " + std::to_string(supports[i]);
    ExpectAgrees(report.rows[i], MinerTally(loaded.table, supports[i]), what);
    EXPECT_GE(report.rows[i].itemsets, previous) << what;
    previous = report.rows[i].itemsets;
  }
  EXPECT_EQ(report.rows[3].threshold, 1624u);  // of 8124: one below the known count's
  // 0.1 passes 100000: stopped between levels, the sizes done being the
  // miner's.
  const SupportCount& stopped = report.rows[4];
  EXPECT_EQ(stopped.outcome, Outcome::kOverBudget);
  EXPECT_GT(stopped.itemsets, options.maxItemsets);
  const bench::MiningTally full = MinerTally(loaded.table, 0.1);
  ASSERT_LT(stopped.perSize.size() + 1, full.perSize.size());
  for (size_t s = 0; s < stopped.perSize.size(); ++s) {
    EXPECT_EQ(stopped.perSize[s], full.perSize[s + 1]) << "size " << s + 1;
  }
  EXPECT_LT(stopped.itemsets, full.itemsets);
  EXPECT_EQ(report.rows[5].outcome, Outcome::kNotMined);

  // The choice for the same budget lies between 0.2 and 0.1.
  const SupportChoice choice = ChooseMinimumSupport(loaded.view, options.maxItemsets);
  ASSERT_TRUE(choice.found);
  EXPECT_LE(choice.count.itemsets, options.maxItemsets);
  EXPECT_GT(choice.minimumSupport, 0.1);
  EXPECT_LT(choice.minimumSupport, 0.2);
  ExpectAgrees(choice.count, MinerTally(loaded.table, choice.minimumSupport), "choice");
  // One record fewer in the threshold passes the budget.
  const SupportCount below =
      CountFrequentItemsets(loaded.view,
                            SupportForThreshold(8124, choice.count.threshold - 1), options);
  EXPECT_FALSE(below.AtMost(options.maxItemsets));
}

}  // namespace
