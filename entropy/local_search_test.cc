#include "entropy/exchange_watch.h"
#include "entropy/local_search.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "entropy/test_tables.h"
#include "reference/plain_counting.h"

namespace {

using selbrintest::FlagsOf;
using selbrintest::Ones;
using selbrintest::ScratchFolder;
using selbrintest::Table;

// Counts the exchanges of a run, and stops a run that would never end.
struct ExchangeCounter {
  static void Observe(void* context, const CategoricalDataSet&, double, uint32_t) {
    ExchangeCounter& counter = *static_cast<ExchangeCounter*>(context);
    if (++counter.exchanges > counter.limit) throw std::runtime_error("the search does not end");
  }
  ExchangeWatch Attach() {
    return ExchangeWatch{Observe, this};
  }
  int exchanges = 0;
  int limit = 100000;
};

TEST(LocalSearch, WorkedAndEdgeCases) {
  struct Case {
    const char* name;
    Table table;
    uint32_t k;
    std::vector<int32_t> flags;
    int exchanges;
  };
  const Case cases[] = {
      // Record 0 starts as the outlier (T = 2, E = 1); at d = 1, o = 0
      // gives h = 0, and nothing improves on that.
      {"codes 2, 1, 2", Table(3, 1, {2, 1, 2}), 1, Ones(3, {1}), 1},
      {"codes 1, 2, 2", Table(3, 1, {1, 2, 2}), 1, Ones(3, {0}), 0},
      {"k = 0", Table(3, 1, {1, 2, 2}), 0, Ones(3, {}), 0},
      {"k = N", Table(3, 2, {1, 2, 3, 4, 5, 6}), 3, Ones(3, {0, 1, 2}), 0},
      {"no attributes", Table(4, 0, {}), 2, Ones(4, {0, 1}), 0},
      // Two rare values (records 4 and 6); the search moves both into the
      // outlier set, one exchange each.
      {"two rare records", Table(7, 1, {1, 1, 1, 1, 5, 1, 6}), 2, Ones(7, {4, 6}), 2},
      {"no records", Table(0, 1, {}), 0, {}, 0},
  };
  for (const Case& c : cases) {
    CategoricalDataSet dataSet;
    c.table.BindTo(dataSet);
    ExchangeCounter counter;
    ASSERT_TRUE(LocalSearchWatched(dataSet, c.k, counter.Attach())) << c.name;
    EXPECT_EQ(FlagsOf(dataSet), c.flags) << c.name;
    EXPECT_EQ(counter.exchanges, c.exchanges) << c.name;
  }
}

TEST(LocalSearch, RefusesKAboveNAndNeverWritesALog) {
  ScratchFolder folder;
  const Table table(3, 1, {2, 1, 2});
  for (const uint32_t k : {4u, 0xFFFFFFFFu}) {
    CategoricalDataSet dataSet;
    table.BindTo(dataSet);
    EXPECT_FALSE(LocalSearch(dataSet, k));
    EXPECT_TRUE(dataSet.flags.empty());
    EXPECT_EQ(dataSet.Entropy(3), 0.0);
  }
  CategoricalDataSet dataSet;
  table.BindTo(dataSet);
  dataSet.logEnabled = true;
  EXPECT_TRUE(LocalSearch(dataSet, 1));
  EXPECT_FALSE(dataSet.logFile.IsOpen());
  EXPECT_TRUE(folder.Files().empty());
}

TEST(LocalSearch, EndsWhenAPassRepeatsTheOutlierSetOfAnEarlierOne) {
  // Two records trade places in every pass, each time for a computed gain
  // of a few ulps; without the repeat test the search never ends.
  const Table table(9, 2, {2, 0, 2, 2, 0, 1, 2, 0, 0, 1, 2, 1, 2, 1, 0, 2, 1, 0});
  CategoricalDataSet dataSet;
  table.BindTo(dataSet);
  ExchangeCounter counter;
  counter.limit = 1000;
  ASSERT_TRUE(LocalSearchWatched(dataSet, 4, counter.Attach()));
  EXPECT_EQ(FlagsOf(dataSet), Ones(9, {1, 4, 7, 8}));
  EXPECT_LT(counter.exchanges, 20);
}

TEST(LocalSearch, NeverExchangesIdenticalRecords) {
  // Identical records: an exchange cannot change the entropy, whatever the
  // rounding shows. The first k stay the outliers.
  for (uint32_t n = 2; n <= 8; ++n) {
    for (uint32_t m = 1; m <= 6; ++m) {
      const Table table(n, m, std::vector<double>(static_cast<size_t>(n) * m, 1.0));
      for (uint32_t k = 0; k <= n; ++k) {
        CategoricalDataSet dataSet;
        table.BindTo(dataSet);
        ExchangeCounter counter;
        ASSERT_TRUE(LocalSearchWatched(dataSet, k, counter.Attach()));
        std::vector<int32_t> expected(n, 0);
        for (uint32_t i = 0; i < k; ++i) expected[i] = 1;
        EXPECT_EQ(FlagsOf(dataSet), expected) << n << " x " << m << ", k = " << k;
        EXPECT_EQ(counter.exchanges, 0) << n << " x " << m << ", k = " << k;
      }
    }
  }
  // Duplicates among other records: record 3 is a copy of the first
  // outlier and is not traded for it; the search still ends at the rare
  // record 5.
  const Table mixed(6, 2, {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 7, 7});
  CategoricalDataSet dataSet;
  mixed.BindTo(dataSet);
  ASSERT_TRUE(LocalSearch(dataSet, 1));
  EXPECT_EQ(FlagsOf(dataSet), Ones(6, {5}));
}

// The data-set entropy of the records whose flag is 0, from scratch.
double EntropyOfUnflagged(const Table& table, const std::vector<int32_t>& flags) {
  uint32_t total = 0;
  for (const int32_t flag : flags) total += flag == 0 ? 1 : 0;
  CategoricalDataSet fresh;
  table.BindTo(fresh);
  reference::CountingPass(fresh, table.rows);
  for (uint32_t i = 0; i < table.rows; ++i) {
    if (flags[i] == 0) reference::CountRecord(fresh, i);
  }
  return fresh.Entropy(total);
}

TEST(LocalSearch, EndsAtALocalOptimumOfSingleExchanges) {
  std::mt19937 random(77);
  int improved = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const uint32_t n = 3 + random() % 14;
    const uint32_t m = 1 + random() % 4;
    const uint32_t k = 1 + random() % (n - 1);
    std::vector<double> entries(static_cast<size_t>(n) * m);
    for (double& entry : entries) entry = random() % (2 + trial % 4);
    const Table table(n, m, entries);
    CategoricalDataSet dataSet;
    table.BindTo(dataSet);
    ExchangeCounter counter;
    ASSERT_TRUE(LocalSearchWatched(dataSet, k, counter.Attach()));
    std::vector<int32_t> flags = FlagsOf(dataSet);
    uint32_t flagged = 0;
    for (const int32_t flag : flags) flagged += static_cast<uint32_t>(flag);
    ASSERT_EQ(flagged, k) << "trial " << trial;
    improved += counter.exchanges > 0 ? 1 : 0;

    const double reached = EntropyOfUnflagged(table, flags);
    for (uint32_t d = 0; d < n; ++d) {
      if (flags[d] != 0) continue;
      for (uint32_t o = 0; o < n; ++o) {
        if (flags[o] != 1) continue;
        flags[d] = 1;
        flags[o] = 0;
        EXPECT_GE(EntropyOfUnflagged(table, flags), reached - 1e-12)
            << "trial " << trial << ": exchanging " << d << " and " << o;
        flags[d] = 0;
        flags[o] = 1;
      }
    }
  }
  EXPECT_GT(improved, 100);  // the fixtures do exercise the exchanges
}

}  // namespace
