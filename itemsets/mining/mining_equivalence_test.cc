// The miner against the straightforward reference (itemsets/reference):
// seeded random tables and the FIMI anchors, every way of counting, dense
// and compact item tables. Compared byte for byte: the progress lines, every
// provider call in order (report texts, itemsets with their codes and
// supports), the code tables, and how the provider was read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "itemsets/mining/apriori_miner_testing.h"
#include "itemsets/mining/test_transaction_provider.h"
#include "reference/reference_apriori.h"
#include "tests/support/scratch_file.h"

namespace {

using Transactions = TestTransactionProvider::Transactions;
using Counting = AprioriMinerTesting::Counting;

struct Mined {
  std::string progress;
  std::vector<std::string> calls;
  std::vector<uint32_t> valueByCode;
  std::vector<int32_t> codeByValue;
  size_t delivered = 0;
  size_t rewinds = 0;
  size_t cursor = 0;
  size_t wrongShared = 0;
};

std::string ReadBack(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

void TakeProvider(const TestTransactionProvider& provider, Mined& mined) {
  mined.calls = provider.calls;
  mined.delivered = provider.delivered;
  mined.rewinds = provider.rewinds;
  mined.cursor = provider.Cursor();
  mined.wrongShared = provider.wrongShared;
}

// `blockCandidates` 1: each scanned level made one first item at a time.
Mined Mine(const Transactions& transactions, double f, Counting counting,
           uint64_t blockCandidates = 0, int threads = 1) {
  TestTransactionProvider provider(transactions);
  std::FILE* out = korvath_test::ScratchFile();
  {
    StreamSink sink(out);
    AprioriMiner miner(&sink, DefaultMiningMemoryBudget());
    AprioriMinerTesting::ForceCounting(miner, counting);
    AprioriMinerTesting::ForceBlockCandidates(miner, blockCandidates);
    miner.SetThreads(threads);
    miner.Run(f, 0.0, provider);
  }
  Mined mined;
  mined.progress = ReadBack(out);
  TakeProvider(provider, mined);
  mined.valueByCode = provider.ValueByCode();
  mined.codeByValue = provider.CodeByValue();
  return mined;
}

Mined MineReference(const Transactions& transactions, double f) {
  TestTransactionProvider provider(transactions);
  std::FILE* out = korvath_test::ScratchFile();
  Mined mined;
  {
    reference::Miner miner(out);
    miner.Run(f, 0.0, provider);
    mined.valueByCode = miner.valueByCode;
    mined.codeByValue = miner.codeByValue;
  }
  mined.progress = ReadBack(out);
  TakeProvider(provider, mined);
  return mined;
}

void ExpectSame(const Mined& mined, const Mined& expected, const std::string& name,
                bool compactCodes = false) {
  EXPECT_EQ(mined.progress, expected.progress) << name;
  ASSERT_EQ(mined.calls.size(), expected.calls.size()) << name;
  for (size_t i = 0; i < mined.calls.size(); ++i) {
    ASSERT_EQ(mined.calls[i], expected.calls[i]) << name << ", call " << i;
  }
  EXPECT_EQ(mined.delivered, expected.delivered) << name;
  EXPECT_EQ(mined.rewinds, expected.rewinds) << name;
  EXPECT_EQ(mined.cursor, expected.cursor) << name;
  EXPECT_EQ(mined.wrongShared, 0u) << name;
  if (!compactCodes) {
    EXPECT_EQ(mined.valueByCode, expected.valueByCode) << name;
    EXPECT_EQ(mined.codeByValue, expected.codeByValue) << name;
  }
}

// N records of M attributes, category c of a column drawn with probability
// about 1 / c (so a few categories are frequent); values either distinct
// per column or shared between columns; some empty cells, empty rows and
// repeated rows.
Transactions RandomTable(uint32_t seed, uint32_t rows, uint32_t columns, uint32_t categories,
                         bool sharedValues) {
  std::mt19937 random(seed);
  std::vector<double> weights;
  for (uint32_t c = 1; c <= categories; ++c) weights.push_back(1.0 / c);
  std::discrete_distribution<uint32_t> category(weights.begin(), weights.end());
  Transactions table;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r > 0 && random() % 10 == 0) {
      table.push_back(table[random() % table.size()]);  // a repeat
      continue;
    }
    std::vector<uint32_t> row;
    if (random() % 25 != 0) {
      for (uint32_t j = 0; j < columns; ++j) {
        if (random() % 12 == 0) continue;  // an empty cell
        const uint32_t c = 1 + category(random);
        row.push_back(sharedValues ? c : j * categories + c);
      }
    }
    table.push_back(row);
  }
  return table;
}

TEST(MiningEquivalenceTest, RandomTablesGiveTheReferenceOutputsEveryWayOfCounting) {
  // Frequencies low enough for deep levels, high enough to keep the
  // reference quick (wide tables at a low support hold millions).
  struct Shape {
    uint32_t rows, columns, categories;
    bool shared;
    std::vector<double> frequencies;
  } shapes[] = {
      {60, 6, 4, false, {0.0, 0.05, 0.3}}, {200, 12, 3, false, {0.05, 0.2}},
      {150, 8, 6, true, {0.02, 0.1}},      {400, 20, 2, false, {0.15, 0.25}},
      {90, 30, 40, false, {0.05, 0.1}},    {300, 5, 200, true, {0.0, 0.01}},
      {1000, 10, 8, false, {0.005, 0.02}}, {2000, 15, 30, false, {0.005}},
      {3000, 40, 60, false, {0.004}},
  };
  uint32_t seed = 0;
  for (const Shape& shape : shapes) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      const Transactions table =
          RandomTable(++seed, shape.rows, shape.columns, shape.categories, shape.shared);
      for (double f : shape.frequencies) {
        const Mined expected = MineReference(table, f);
        const std::string name = "seed " + std::to_string(seed) + ", f " + std::to_string(f);
        for (Counting counting : {Counting::kChoose, Counting::kScan, Counting::kBitsets,
                                  Counting::kLevelPairs, Counting::kFromStore}) {
          ExpectSame(Mine(table, f, counting), expected,
                     name + ", counting " + std::to_string(static_cast<int>(counting)));
        }
        ExpectSame(Mine(table, f, Counting::kScan, 1), expected, name + ", a block per item");
        for (int threads = 2; threads <= 4; ++threads) {
          ExpectSame(Mine(table, f, Counting::kBitsets, 0, threads), expected,
                     name + ", depth first on " + std::to_string(threads) + " threads");
          ExpectSame(Mine(table, f, Counting::kFromStore, 0, threads), expected,
                     name + ", from the store on " + std::to_string(threads) + " threads");
        }
      }
    }
  }
}

// Items that always come with others (perfect extensions: an item held by
// every transaction of an itemset), which the depth-first growth counts
// from the supports alone: a copy of an item, an item implied by one, and
// an item in every row, on tables with repeated rows.
TEST(MiningEquivalenceTest, ItemsImpliedByOthersGiveTheReferenceOutputs) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Transactions table = RandomTable(500 + seed, 300, 9, 3, false);
    for (std::vector<uint32_t>& row : table) {
      if (row.empty()) continue;
      const uint32_t first = row.front();
      row.push_back(5000 + first);             // always with `first`
      row.push_back(6000 + first % 2);         // implied by `first`
      if (seed % 2 == 0) row.push_back(7000);  // in every row that has an item
    }
    for (double f : {0.01, 0.05}) {
      const Mined expected = MineReference(table, f);
      const std::string name = "seed " + std::to_string(seed) + ", f " + std::to_string(f);
      for (int threads = 1; threads <= 4; ++threads) {
        ExpectSame(Mine(table, f, Counting::kBitsets, 0, threads), expected,
                   name + ", depth first on " + std::to_string(threads) + " threads");
      }
    }
  }
}

TEST(MiningEquivalenceTest, SmallAndDegenerateTables) {
  const struct {
    const char* name;
    Transactions table;
    double f;
  } cases[] = {
      {"nothing", {}, 0.1},
      {"only empty rows", {{}, {}}, 0.1},
      {"one item", {{5}, {5}, {}}, 0.1},
      {"no pair frequent", {{1, 2}, {3, 4}, {5, 6}}, 0.5},
      {"t = 1, all subsets", {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}, 0.0},
      {"value 0 and huge f", {{0, 1}, {0, 1}}, 1e300},
      {"value 0 counted", {{0, 1}, {0, 1}, {0}}, 0.5},
  };
  for (const auto& c : cases) {
    const Mined expected = MineReference(c.table, c.f);
    for (Counting counting :
         {Counting::kChoose, Counting::kScan, Counting::kBitsets, Counting::kLevelPairs,
          Counting::kFromStore}) {
      ExpectSame(Mine(c.table, c.f, counting), expected, c.name);
    }
    ExpectSame(Mine(c.table, c.f, Counting::kBitsets, 0, 4), expected,
               std::string(c.name) + " on 4 threads");
  }
}

// Values near 2 * 10^9 go to the compact tables: the codes, and so every
// call, equal those of the same table with small values in the same order.
TEST(MiningEquivalenceTest, LargeValuesGiveTheCodesOfSmallOnes) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    const Transactions small = RandomTable(100 + seed, 150, 10, 5, seed == 2);
    Transactions large = small;
    for (auto& row : large) {
      for (uint32_t& value : row) value = 2000000000u + value * 7;
    }
    const Mined expected = MineReference(small, 0.1);
    for (Counting counting :
         {Counting::kChoose, Counting::kScan, Counting::kBitsets, Counting::kLevelPairs,
          Counting::kFromStore}) {
      const Mined mined = Mine(large, 0.1, counting);
      ExpectSame(mined, expected, "seed " + std::to_string(seed), /*compactCodes=*/true);
      EXPECT_TRUE(mined.codeByValue.empty());  // no table indexed by value
      ASSERT_EQ(mined.valueByCode.size(), expected.valueByCode.size());
      for (size_t code = 0; code < mined.valueByCode.size(); ++code) {
        EXPECT_EQ(mined.valueByCode[code], 2000000000u + expected.valueByCode[code] * 7);
      }
    }
  }
  // One large value among small ones (the reference, whose tables follow
  // the largest value, gets a small stand-in above all the others).
  Transactions mixed = RandomTable(7, 100, 6, 4, false);
  Transactions standIn = mixed;
  for (size_t row : {3, 50}) {
    mixed[row].push_back(2147483000u);
    standIn[row].push_back(1000u);
  }
  const Mined mined = Mine(mixed, 0.01, Counting::kChoose);
  ExpectSame(mined, MineReference(standIn, 0.01), "mixed", /*compactCodes=*/true);
  EXPECT_TRUE(mined.codeByValue.empty());
}

Transactions ReadFimi(const std::string& name) {
  std::ifstream in(std::string(KORVATH_TEST_DATA_DIR) + "/" + name);
  Transactions transactions;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream items(line);
    std::vector<uint32_t> transaction;
    for (uint32_t item; items >> item;) transaction.push_back(item);
    transactions.push_back(std::move(transaction));
  }
  return transactions;
}

TEST(MiningEquivalenceTest, FimiFilesGiveTheReferenceOutputs) {
  const struct {
    const char* file;
    uint32_t threshold;
  } anchors[] = {{"mushroom.dat", 1625}, {"mushroom.dat", 4000}, {"chess.dat", 2700}};
  for (const auto& anchor : anchors) {
    const Transactions table = ReadFimi(anchor.file);
    ASSERT_FALSE(table.empty()) << anchor.file;
    // trunc(N * f) = t exactly.
    const double f = (anchor.threshold + 0.5) / static_cast<double>(table.size());
    const Mined expected = MineReference(table, f);
    for (Counting counting :
         {Counting::kChoose, Counting::kScan, Counting::kBitsets, Counting::kLevelPairs,
          Counting::kFromStore}) {
      ExpectSame(Mine(table, f, counting), expected,
                 std::string(anchor.file) + " t " + std::to_string(anchor.threshold));
    }
    ExpectSame(Mine(table, f, Counting::kScan, 1), expected,
               std::string(anchor.file) + " t " + std::to_string(anchor.threshold) + " in blocks");
    for (int threads = 2; threads <= 4; ++threads) {
      ExpectSame(Mine(table, f, Counting::kChoose, 0, threads), expected,
                 std::string(anchor.file) + " t " + std::to_string(anchor.threshold) + " on " +
                     std::to_string(threads) + " threads");
    }
  }
}

}  // namespace
