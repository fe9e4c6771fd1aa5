// The searches keep their entropy incrementally, exchange after exchange.
// These tests hold that figure against a full recomputation from scratch,
// and check that only value codes (never the stored doubles) decide a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "entropy/entropy_term.h"
#include "entropy/greedy.h"
#include "entropy/exchange_watch.h"
#include "entropy/local_search.h"
#include "entropy/test_tables.h"

namespace {

using selbrintest::FlagsOf;

// Entries mostly small whole codes, with fractional, negative and NaN ones
// mixed in (0.4 and 0.6 share code 0; every NaN has one code).
std::vector<double> RandomEntries(std::mt19937& random, size_t count, int codes) {
  std::vector<double> entries(count);
  for (double& entry : entries) {
    const int code = static_cast<int>(random() % static_cast<unsigned>(codes));
    switch (random() % 10) {
      case 0:
        entry = code + 0.5;
        break;
      case 1:
        entry = -(code + 0.25);
        break;
      case 2:
        entry = code == 0 ? std::nan("") : code;
        break;
      default:
        entry = code;
        break;
    }
  }
  return entries;
}

// Rebuilds the counted set (the records whose flag is 0) from the entries,
// checks the tables against it and the reported entropy against its full
// sum, visiting codes in ascending order as the data set does.
struct Recomputation {
  static void Observe(void* context, const CategoricalDataSet& dataSet, double entropy,
                      uint32_t total) {
    static_cast<Recomputation*>(context)->Check(dataSet, entropy, total);
  }

  void Check(const CategoricalDataSet& dataSet, double entropy, uint32_t total) {
    ++exchanges;
    uint32_t counted = 0;
    for (uint32_t i = 0; i < dataSet.recordCount; ++i) counted += dataSet.flags[i] == 0;
    ASSERT_EQ(counted, total);
    double full = 0.0;
    for (uint32_t j = 0; j < dataSet.attributeCount; ++j) {
      std::map<int32_t, int32_t> counts;
      for (uint32_t i = 0; i < dataSet.recordCount; ++i) {
        if (dataSet.flags[i] == 0) ++counts[dataSet.Code(i, j)];
      }
      for (const auto& entry : counts) {
        ASSERT_EQ(const_cast<CategoricalDataSet&>(dataSet).valueCounts[j].Count(entry.first),
                  entry.second)
            << "attribute " << j << ", code " << entry.first;
        full += EntropyTerm(entry.second, total);
      }
    }
    // The error the exchange added to what the run (or, for Greedy, the
    // scan, which starts from a full sum) had accumulated before it, in units
    // of the last place of the entropy (of 1 for entropies below 1).
    if (total != lastTotal) lastError = 0.0;
    lastTotal = total;
    const double error = entropy - full;
    const double magnitude = std::max(std::fabs(full), 1.0);
    const double ulp =
        std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    worstStepUlps = std::max(worstStepUlps, std::fabs(error - lastError) / ulp);
    worstUlps = std::max(worstUlps, std::fabs(error) / ulp);
    lastError = error;
  }

  ExchangeWatch Attach() {
    lastError = 0.0;
    lastTotal = UINT32_MAX;
    return ExchangeWatch{Observe, this};
  }

  long exchanges = 0;
  double worstUlps = 0.0;
  double worstStepUlps = 0.0;
  double lastError = 0.0;
  uint32_t lastTotal = UINT32_MAX;
};

struct Size {
  uint32_t rows, columns;
  int codes;
};

TEST(ExchangeEquivalence, IncrementalEntropyMatchesAFullRecomputation) {
  const Size sizes[] = {{6, 1, 3}, {12, 3, 3}, {40, 4, 4}, {150, 6, 5}, {400, 3, 8}};
  std::mt19937 random(20261222);
  for (const Size& size : sizes) {
    Recomputation greedy;
    Recomputation local;
    for (int trial = 0; trial < 60; ++trial) {
      const selbrintest::Table table(
          size.rows, size.columns,
          RandomEntries(random, static_cast<size_t>(size.rows) * size.columns, size.codes));
      const uint32_t k = 1 + random() % std::max(1u, size.rows / 4);
      {
        CategoricalDataSet dataSet;
        table.BindTo(dataSet);
        ASSERT_TRUE(GreedyWatched(dataSet, k, greedy.Attach()));
      }
      {
        CategoricalDataSet dataSet;
        table.BindTo(dataSet);
        ASSERT_TRUE(LocalSearchWatched(dataSet, k, local.Attach()));
      }
      if (HasFatalFailure()) return;
    }
    // Enough exchanges for the comparison to mean something.
    EXPECT_GT(greedy.exchanges, 10) << size.rows << " x " << size.columns;
    EXPECT_GT(local.exchanges, 10) << size.rows << " x " << size.columns;
    // An exchange is evaluated in at most 4M roundings of half an ulp each.
    const double bound = 2.0 * size.columns;
    EXPECT_LE(greedy.worstStepUlps, bound) << size.rows << " x " << size.columns;
    EXPECT_LE(local.worstStepUlps, bound) << size.rows << " x " << size.columns;
    std::printf(
        "%u x %u: %ld + %ld exchanges; worst error added by one exchange %.0f and "
        "%.0f ulps, accumulated %.0f and %.0f ulps\n",
        size.rows, size.columns, greedy.exchanges, local.exchanges, greedy.worstStepUlps,
        local.worstStepUlps, greedy.worstUlps, local.worstUlps);
  }
}

TEST(ExchangeEquivalence, OnlyValueCodesDecide) {
  // A table and the table of its codes (each entry replaced by its code as
  // a double) must give the same flags and the same greedy log.
  std::mt19937 random(99);
  for (int trial = 0; trial < 200; ++trial) {
    const uint32_t n = 4 + random() % 20;
    const uint32_t m = 1 + random() % 4;
    std::vector<double> entries = RandomEntries(random, static_cast<size_t>(n) * m, 4);
    if (trial % 5 == 0) entries[random() % entries.size()] = std::nan("");
    if (trial % 7 == 0) entries[random() % entries.size()] = -2147483647.9;
    std::vector<double> codes(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
      // NaN is its own category; as a code it stays NaN.
      codes[e] = std::isnan(entries[e]) ? entries[e]
                                        : static_cast<double>(CategoricalDataSet::ValueCode(entries[e]));
    }
    const uint32_t k = 1 + random() % (n - 1);
    for (auto method : {Greedy, LocalSearch}) {
      CategoricalDataSet raw;
      raw.Bind(entries.data(), n, m);
      CategoricalDataSet coded;
      coded.Bind(codes.data(), n, m);
      ASSERT_TRUE(method(raw, k));
      ASSERT_TRUE(method(coded, k));
      EXPECT_EQ(FlagsOf(raw), FlagsOf(coded)) << "trial " << trial;
    }
  }
}

}  // namespace
