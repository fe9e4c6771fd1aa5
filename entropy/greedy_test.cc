#include "entropy/greedy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "entropy/entropy_term.h"
#include "entropy/test_tables.h"
#include "reference/plain_counting.h"

namespace {

using selbrintest::FlagsOf;
using selbrintest::Ones;
using selbrintest::ScratchFolder;
using selbrintest::Table;

// Runs Greedy with logging on in the current folder; returns the log text.
std::string LoggedRun(const Table& table, uint32_t k, std::vector<int32_t>* flags) {
  std::string name;
  {
    CategoricalDataSet dataSet;
    table.BindTo(dataSet);
    dataSet.logEnabled = true;
    EXPECT_TRUE(Greedy(dataSet, k));
    *flags = FlagsOf(dataSet);
    name = dataSet.logFile.FileName();
    EXPECT_TRUE(selbrintest::IsRunLogName(name, "greedy ")) << name;
  }
  return selbrintest::Slurp(name);
}

const char kScanStart[] =
    "First Scan... So, automatically labeled as outlier.\n"
    "Current Outlier: 0\n"
    "Initial Entropy.\n\n";

TEST(Greedy, TheWorkedCaseAndItsLogByteForByte) {
  ScratchFolder folder;
  std::vector<int32_t> flags;
  // Codes 1, 1, 2; scan 0 starts from record 0 with T = 2 and E = 1.
  const std::string scan0 = std::string("Scan 0:\n\n") + kScanStart +
                            "Current Outlier: 0\n"
                            "Current Non-outlier: 1\n"
                            "Current Entropy: 1.000000\n"
                            "Temporar Entropy: 1.000000\n"
                            "Not Switched!!!\n\n"
                            "Current Outlier: 0\n"
                            "Current Non-outlier: 2\n"
                            "Current Entropy: 1.000000\n"
                            "Temporar Entropy: 0.000000\n"
                            "Switched!!!\n\n";
  EXPECT_EQ(LoggedRun(Table(3, 1, {1, 1, 2}), 1, &flags), scan0);
  EXPECT_EQ(flags, Ones(3, {2}));

  // Every scan opens with the same three lines. Scan 1 (T = 1) takes
  // record 0, then finds record 1 no better.
  folder.Clear();
  const std::string scan1 = std::string("Scan 1:\n\n") + kScanStart +
                            "Current Outlier: 0\n"
                            "Current Non-outlier: 1\n"
                            "Current Entropy: 0.000000\n"
                            "Temporar Entropy: 0.000000\n"
                            "Not Switched!!!\n\n";
  EXPECT_EQ(LoggedRun(Table(3, 1, {1, 1, 2}), 2, &flags), scan0 + scan1);
  EXPECT_EQ(flags, Ones(3, {0, 2}));

  // k = 0: the log is created and stays empty.
  folder.Clear();
  EXPECT_EQ(LoggedRun(Table(3, 1, {1, 1, 2}), 0, &flags), "");
  EXPECT_EQ(flags, Ones(3, {}));
  EXPECT_EQ(folder.Files().size(), 1u);
}

TEST(Greedy, EdgeCases) {
  struct Case {
    const char* name;
    Table table;
    uint32_t k;
    std::vector<int32_t> flags;
  };
  const Case cases[] = {
      {"k = N: the last scan has T = 0", Table(3, 2, {1, 2, 1, 3, 4, 2}), 3, Ones(3, {0, 1, 2})},
      {"no attributes: the first k", Table(5, 0, {}), 3, Ones(5, {0, 1, 2})},
      // Any removal leaves two distinct codes: equal entropies, the earlier
      // record stays the candidate.
      {"equal entropies", Table(3, 1, {1, 2, 3}), 1, Ones(3, {0})},
      // One rare value in each attribute: records 3 and 5.
      {"two scans", Table(6, 2, {1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 8}), 2, Ones(6, {3, 5})},
      {"no records", Table(0, 2, {}), 0, {}},
  };
  for (const Case& c : cases) {
    CategoricalDataSet dataSet;
    c.table.BindTo(dataSet);
    ASSERT_TRUE(Greedy(dataSet, c.k)) << c.name;
    EXPECT_EQ(FlagsOf(dataSet), c.flags) << c.name;
  }
}

TEST(Greedy, RefusesKAboveNWithoutAllocatingCountingOrLogging) {
  ScratchFolder folder;
  for (const uint32_t k : {4u, 0xFFFFFFFFu}) {
    CategoricalDataSet dataSet;
    Table table(3, 1, {1, 2, 2});
    table.BindTo(dataSet);
    dataSet.logEnabled = true;
    EXPECT_FALSE(Greedy(dataSet, k));
    EXPECT_TRUE(dataSet.flags.empty());
    EXPECT_EQ(dataSet.Entropy(3), 0.0);
  }
  EXPECT_TRUE(folder.Files().empty());
}

TEST(Greedy, NeverExchangesIdenticalRecords) {
  // Three identical records: returning record 0 and removing record 1
  // cannot change the entropy, though the computed difference need not be
  // exactly 0. The earlier record stays flagged; the log keeps the computed
  // lines.
  ScratchFolder folder;
  std::vector<int32_t> flags;
  const std::string log = LoggedRun(Table(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}), 1, &flags);
  EXPECT_EQ(flags, Ones(3, {0}));
  size_t notSwitched = 0;
  for (size_t at = log.find("Not Switched!!!\n\n"); at != std::string::npos;
       at = log.find("Not Switched!!!\n\n", at + 1)) {
    ++notSwitched;
  }
  EXPECT_EQ(notSwitched, 2u) << log;
  EXPECT_EQ(log.find("\nSwitched"), std::string::npos) << log;

  // Whatever the size and width: the first k records.
  for (uint32_t n = 2; n <= 8; ++n) {
    for (uint32_t m = 1; m <= 6; ++m) {
      const Table table(n, m, std::vector<double>(static_cast<size_t>(n) * m, 3.0));
      for (uint32_t k = 0; k <= n; ++k) {
        CategoricalDataSet dataSet;
        table.BindTo(dataSet);
        ASSERT_TRUE(Greedy(dataSet, k));
        std::vector<int32_t> expected(n, 0);
        for (uint32_t i = 0; i < k; ++i) expected[i] = 1;
        EXPECT_EQ(FlagsOf(dataSet), expected) << n << " x " << m << ", k = " << k;
      }
    }
  }
}

// The data-set entropy of the records whose flag is 0, from scratch.
double EntropyOfUnflagged(const Table& table, const std::vector<int32_t>& flags) {
  uint32_t total = 0;
  for (const int32_t flag : flags) total += flag == 0 ? 1 : 0;
  CategoricalDataSet fresh;
  table.BindTo(fresh);
  reference::CountingPass(fresh, table.rows);  // lays the tables out, counts nothing
  for (uint32_t i = 0; i < table.rows; ++i) {
    if (flags[i] == 0) reference::CountRecord(fresh, i);
  }
  return fresh.Entropy(total);
}

TEST(Greedy, EachScanFlagsTheRecordWhoseRemovalLeavesTheLowestEntropy) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t n = 3 + random() % 12;
    const uint32_t m = 1 + random() % 4;
    const uint32_t k = 1 + random() % (n - 1);
    std::vector<double> entries(static_cast<size_t>(n) * m);
    for (double& entry : entries) entry = random() % (2 + trial % 4);
    const Table table(n, m, entries);

    std::vector<int32_t> expected(n, 0);
    for (uint32_t scan = 0; scan < k; ++scan) {
      // The scan's answer: the lowest entropy after removing one more.
      double lowest = 0.0;
      bool first = true;
      for (uint32_t i = 0; i < n; ++i) {
        if (expected[i] != 0) continue;
        expected[i] = 1;
        const double e = EntropyOfUnflagged(table, expected);
        expected[i] = 0;
        if (first || e < lowest) lowest = e;
        first = false;
      }
      CategoricalDataSet dataSet;
      table.BindTo(dataSet);
      ASSERT_TRUE(Greedy(dataSet, scan + 1));
      std::vector<int32_t> flags = FlagsOf(dataSet);
      // Earlier scans agree with the scans already checked.
      uint32_t added = n;
      for (uint32_t i = 0; i < n; ++i) {
        if (flags[i] != expected[i]) {
          ASSERT_EQ(added, n) << "trial " << trial;
          ASSERT_EQ(expected[i], 0);
          added = i;
        }
      }
      ASSERT_LT(added, n) << "trial " << trial;
      expected[added] = 1;
      EXPECT_LE(EntropyOfUnflagged(table, expected), lowest + 1e-12)
          << "trial " << trial << ", scan " << scan;
    }
  }
}

}  // namespace

namespace {

// The picks rank the flags: scan s picks the record that a run of s + 1
// scans flags beyond a run of s.
TEST(Greedy, PicksAreTheFlaggedRecordsInTheOrderOfTheScans) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 100; ++trial) {
    const uint32_t n = 3 + random() % 12;
    const uint32_t m = 1 + random() % 4;
    const uint32_t k = 1 + random() % n;
    std::vector<double> entries(static_cast<size_t>(n) * m);
    for (double& entry : entries) entry = random() % (2 + trial % 4);
    const Table table(n, m, entries);
    CategoricalDataSet dataSet;
    table.BindTo(dataSet);
    ASSERT_TRUE(Greedy(dataSet, k));
    const std::vector<uint32_t> picks = dataSet.picks;
    ASSERT_EQ(picks.size(), k) << "trial " << trial;
    std::vector<int32_t> prefix(n, 0);
    for (uint32_t scan = 0; scan < k; ++scan) {
      ASSERT_LT(picks[scan], n);
      EXPECT_EQ(prefix[picks[scan]], 0) << "trial " << trial << ": picked twice";
      prefix[picks[scan]] = 1;
      CategoricalDataSet shorter;
      table.BindTo(shorter);
      ASSERT_TRUE(Greedy(shorter, scan + 1));
      EXPECT_EQ(FlagsOf(shorter), prefix) << "trial " << trial << ", scan " << scan;
    }
  }
}

}  // namespace
