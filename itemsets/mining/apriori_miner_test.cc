#include "itemsets/mining/apriori_miner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "host/standalone/standalone_host.h"
#include "itemsets/mining/apriori_miner_testing.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/support_threshold.h"
#include "itemsets/mining/test_transaction_provider.h"
#include "tests/support/scratch_file.h"

namespace {

using Calls = std::vector<std::string>;
using Transactions = TestTransactionProvider::Transactions;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs a miner with its progress lines going to a temporary file; returns
// what was written.
std::string Mine(TestTransactionProvider& provider, double frequency) {
  std::FILE* out = korvath_test::ScratchFile();
  {
    StreamSink sink(out);
    AprioriMiner miner(&sink);
    miner.Run(frequency, 0.0, provider);
  }
  std::string text;
  std::rewind(out);
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

const char kHead[] =
    "\n\nApriori algorithm starting.\n"
    "\nMinimum Frequency = 0.5\n"
    "\nMinimum Confidence = 0\n"
    "\nFinding frequent 1-item sets.\n"
    "Calculating the supports of the 1-item sets.\n"
    "Inserting the 1-item sets into the trie.\n"
    "\nGenerating the 2-item candidates.\n";

// N = 6 (the empty row does not count), t = 3. Supports 1:4, 2:5, 3:4, the
// rest 1: codes 0 = value 1, 1 = value 3, 2 = value 2 (ties by value).
// Recoded: {0,1,2} three times, {0,2}, {1,2}; 7 alone drops out.
Transactions SmallTable() {
  return {{1, 2, 3, 5}, {1, 2, 3}, {1, 2, 4}, {2, 3}, {3, 2, 1}, {7}, {}};
}

TEST(AprioriMinerTest, SmallTableExactOutputAndHandOver) {
  TestTransactionProvider provider(SmallTable());
  const std::string out = Mine(provider, 0.5);
  EXPECT_EQ(out, std::string(kHead) +
                     "Finding the support of the 2-item candidates.\n"
                     "Pruning infrequent items.\n"
                     "\nGenerating the 3-item candidates.\n"
                     "Finding the support of the 3-item candidates.\n"
                     "Pruning infrequent items.\n"
                     "\nGenerating the 4-item candidates.\n");
  EXPECT_EQ(provider.calls,
            (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 6\n",
                   "Report:\nFrequent 1-item sets:\n\n", "Itemset:{0}=4", "Itemset:{1}=4",
                   "Itemset:{2}=5", "Report:\nFrequent 2-item sets:\n\n", "Itemset:{0,1}=3",
                   "Itemset:{0,2}=4", "Itemset:{1,2}=4", "Report:\nFrequent 3-item sets:\n\n",
                   "Itemset:{0,1,2}=3"}));
  EXPECT_EQ(provider.ValueByCode(), (std::vector<uint32_t>{1, 3, 2}));
  EXPECT_EQ(provider.ValueByCode().capacity(), 3u);
  EXPECT_EQ(provider.CodeByValue(), (std::vector<int32_t>{0, 1, 3, 2, 0, 0, 0, 0, 0}));
  // Read in the 1-item pass and at level 2 only; each level rewinds.
  EXPECT_EQ(provider.delivered, 14u);
  EXPECT_EQ(provider.rewinds, 2u);
  EXPECT_EQ(provider.Cursor(), 0u);  // level 3 rewound without reading
}

TEST(AprioriMinerTest, DistinctTransactionsCarryTheirMultiplicity) {
  TestTransactionProvider provider(SmallTable());
  AprioriMiner miner(nullptr);
  EXPECT_EQ(miner.GetTrie(), nullptr);
  miner.Run(0.5, 0.0, provider);
  const TransactionMultiset& counts = miner.GetTransactionCounts();
  ASSERT_EQ(counts.Size(), 3u);
  const std::vector<std::vector<uint32_t>> codes = {{0, 1, 2}, {0, 2}, {1, 2}};
  const uint32_t multiplicities[] = {3, 1, 1};
  size_t e = 0;
  counts.ForEach([&](const uint32_t* entry, size_t length, uint32_t multiplicity) {
    ASSERT_LT(e, 3u);
    EXPECT_EQ(std::vector<uint32_t>(entry, entry + length), codes[e]);
    EXPECT_EQ(multiplicity, multiplicities[e]);
    ++e;
  });
  EXPECT_EQ(miner.GetTrie()->Depth(), 3u);
  EXPECT_EQ(miner.GetTrie()->RootCounter(), 6u);
}

TEST(AprioriMinerTest, NothingFrequentStopsBeforeCounting) {
  struct Case {
    const char* name;
    Transactions transactions;
    double frequency;
    const char* frequencyText;
    const char* emptySupport;
  } cases[] = {
      {"above 1", {{1}, {1, 2}}, 1.5, "1.5", "2"},
      {"huge", {{1}, {1, 2}}, 1e10, "1e+10", "2"},
      {"infinite", {{1}, {1, 2}}, kInf, "inf", "2"},
      {"no transaction", {}, 0.05, "0.05", "0"},
      {"only empty rows", {{}, {}}, 1e-5, "1e-05", "0"},
  };
  for (const Case& c : cases) {
    TestTransactionProvider provider(c.transactions);
    const std::string out = Mine(provider, c.frequency);
    std::string head = kHead;
    head.replace(head.find("0.5"), 3, c.frequencyText);
    EXPECT_EQ(out, head) << c.name;
    EXPECT_EQ(provider.calls, (Calls{"Report:Frequent 0-item sets: \n\n",
                                     std::string("Report:{ } ") + c.emptySupport + "\n"}))
        << c.name;
    EXPECT_TRUE(provider.ValueByCode().empty()) << c.name;
    EXPECT_EQ(provider.rewinds, 0u) << c.name;
  }
}

TEST(AprioriMinerTest, OneFrequentItemRunsTheLevelTwoStepsOnce) {
  TestTransactionProvider provider({{4, 9}, {4}, {4, 6}});
  const std::string out = Mine(provider, 0.5);  // t = 1: 4, 6 and 9 are frequent
  TestTransactionProvider single({{4, 9}, {4}, {4, 6}});
  const std::string singleOut = Mine(single, 0.9);  // t = 2: only 4
  std::string expected = kHead;
  expected.replace(expected.find("0.5"), 3, "0.9");
  expected +=
      "Finding the support of the 2-item candidates.\n"
      "Pruning infrequent items.\n"
      "\nGenerating the 3-item candidates.\n";
  EXPECT_EQ(singleOut, expected);
  EXPECT_EQ(single.calls, (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 3\n",
                                 "Report:\nFrequent 1-item sets:\n\n", "Itemset:{0}=3",
                                 "Report:\nFrequent 2-item sets:\n\n"}));
  // Codes 0 = 6, 1 = 9 (support 1, by value), 2 = 4; pairs {0,2} and {1,2}.
  EXPECT_EQ(provider.calls,
            (Calls{"Report:Frequent 0-item sets: \n\n", "Report:{ } 3\n",
                   "Report:\nFrequent 1-item sets:\n\n", "Itemset:{0}=1", "Itemset:{1}=1",
                   "Itemset:{2}=3", "Report:\nFrequent 2-item sets:\n\n", "Itemset:{0,2}=1",
                   "Itemset:{1,2}=1"}));
}

TEST(SupportThresholdTest, TruncatesTheProductAndStaysAboveZero) {
  struct Case {
    uint32_t n;
    double f;
    uint64_t t;
  } cases[] = {
      {10, 0.25, 2},
      {100, 0.29, 28},  // 28.999999999999996
      {3, 0.1, 1},      // 0.30000000000000004
      {8124, 1625.0 / 8124, 1625},
      {5, 1.0, 5},
      {5, 0.0, 1},
      {5, -0.5, 1},
      {5, -kInf, 1},
      {5, std::nan(""), 1},
      {0, 0.5, 1},
      {5, 1.5, 7},             // above N: nothing frequent
      {10, 3e8, 3000000000u},  // beyond the signed 32-bit range, still above N
      {5, 1e10, 4294967296u},  // held above every count
      {5, kInf, 4294967296u},
      {4294967295u, 1.0, 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SupportThreshold(c.n, c.f), c.t) << c.n << " x " << c.f;
  }
}

TEST(ItemCodingTest, CodesFollowSupportThenValue) {
  // Supports 5 (value 9), 3 (value 4), 5 (value 2), 1 (value 30); t = 2.
  Transactions transactions = {{9, 2}, {9, 2, 4}, {9, 2, 4}, {9, 2, 4, 30}, {9, 2}, {}, {0}};
  TestTransactionProvider provider(transactions);
  std::vector<uint32_t> supports = {77};
  EXPECT_EQ(provider.CalculateItemSupports(0.3, supports), 6u);  // t = trunc(1.8) = 1
  TestTransactionProvider strict(transactions);
  EXPECT_EQ(strict.CalculateItemSupports(0.4, supports), 6u);  // t = 2
  EXPECT_EQ(strict.ValueByCode(), (std::vector<uint32_t>{4, 2, 9}));
  EXPECT_EQ(supports, (std::vector<uint32_t>{3, 5, 5}));
  EXPECT_EQ(supports.capacity(), 3u);
  ASSERT_EQ(strict.CodeByValue().size(), 32u);  // largest value 30: 31 counts + 1
  EXPECT_EQ(strict.CodeByValue()[4], 1);
  EXPECT_EQ(strict.CodeByValue()[2], 2);
  EXPECT_EQ(strict.CodeByValue()[9], 3);
  EXPECT_EQ(strict.CodeByValue()[30], 0);
  EXPECT_EQ(strict.CodeByValue()[0], 0);  // value 0 seen (once), below t

  // With t = 1 the value 30 and the value 0 get codes too (supports 1).
  EXPECT_EQ(provider.ValueByCode(), (std::vector<uint32_t>{0, 30, 4, 2, 9}));

  std::vector<uint32_t> codes = {5, 5, 5};
  ItemSet transaction;
  for (uint32_t value : {30u, 9u, 4u, 2u, 7u, 1000u}) transaction.Insert(value);
  strict.RecodeTransaction(transaction, codes);
  EXPECT_EQ(codes, (std::vector<uint32_t>{0, 1, 2}));
  transaction.Clear();
  strict.RecodeTransaction(transaction, codes);
  EXPECT_TRUE(codes.empty());
}

TEST(AprioriMinerTest, FrequencyOfZeroOrBelowMakesEveryItemFrequent) {
  for (double f : {0.0, -1.0, -kInf}) {
    TestTransactionProvider provider({{1, 2}, {2, 3}, {}});
    AprioriMiner miner(nullptr);
    miner.Run(f, 0.0, provider);
    EXPECT_EQ(provider.itemsets.size(), 5u) << f;  // 3 items, pairs {1,2} and {2,3}
  }
}

// Mining at t = 1 on a 40-attribute table asks for 2^40 itemsets per
// distinct row: the run stops at its budget, names the support, the
// frequency, N, the budget and the level, and leaves nothing behind.
// `count` rows of `width` items each, no item shared: at t = 1 every
// subset of every row is frequent.
Transactions DisjointRows(uint32_t count, uint32_t width) {
  Transactions rows;
  for (uint32_t r = 0; r < count; ++r) {
    std::vector<uint32_t> row;
    for (uint32_t j = 1; j <= width; ++j) row.push_back(r * 100 + j);
    rows.push_back(row);
  }
  return rows;
}

TEST(AprioriMinerTest, StopsAtItsMemoryBudgetNamingTheSupportAndTheLevel) {
  const Transactions wide = DisjointRows(4, 40);
  const long liveBefore = standalone::LiveBlocks();
  char message[512] = {};  // not a heap string: the blocks are counted
  {
    TestTransactionProvider provider(wide, /*recordCalls=*/false);
    AprioriMiner miner(nullptr, uint64_t{1} << 20);
    try {
      miner.Run(1e-9, 0.0, provider);
    } catch (const MiningMemoryExhausted& exhausted) {
      std::snprintf(message, sizeof message, "%s", exhausted.what());
    }
    EXPECT_TRUE(provider.itemsets.empty());  // stopped before the export
  }
  EXPECT_EQ(standalone::LiveBlocks(), liveBefore);
  EXPECT_EQ(std::string(message),
            "mining at a minimum support of 1 (1e-09 of 4 transactions) needs more than the "
            "memory budget of 1 MiB at level 4; raise the minimum support\n"
                "at least to 0.5: below a support of 2 of 4 transactions the itemsets counted so "
                "far alone do not fit (a lower bound; the levels not counted yet can only need "
                "more)\n");

  // The same rows with room enough mine as usual: 4 x (2^40 - 1) is out of
  // reach, but a threshold above 1 leaves nothing beyond the items.
  TestTransactionProvider provider(wide, false);
  AprioriMiner miner(nullptr, uint64_t{1} << 20);
  miner.Run(0.5, 0.0, provider);
  EXPECT_TRUE(provider.itemsets.empty());  // t = 2: every value occurs once

  // The budget's text follows its size.
  EXPECT_NE(std::string(MiningMemoryExhausted(5, 0.25, 20, uint64_t{6} << 30, 3).what())
                .find("the memory budget of 6 GiB at level 3"),
            std::string::npos);
  EXPECT_NE(std::string(MiningMemoryExhausted(5, 0.25, 20, 1536, 3).what())
                .find("the memory budget of 1.5 KiB at level 3"),
            std::string::npos);
  EXPECT_GE(DefaultMiningMemoryBudget(), uint64_t{1} << 20);
}

// Depth first the levels grow together; past the budget the miner grows
// them level by level instead, which names the first level that does not
// fit (as a run forced level by level does) and leaves nothing behind.
// Many short distinct rows: no single itemset warns of the size up front.
TEST(AprioriMinerTest, DepthFirstGrowthPastItsBudgetFallsBackToLevelByLevel) {
  const Transactions rows = DisjointRows(30, 12);
  auto refusal = [&](AprioriMinerTesting::Counting counting) {
    char message[512] = {};  // not a heap string: the blocks are counted
    const long liveBefore = standalone::LiveBlocks();
    {
      TestTransactionProvider provider(rows, false);
      AprioriMiner miner(nullptr, uint64_t{1} << 20);
      AprioriMinerTesting::ForceCounting(miner, counting);
      try {
        miner.Run(1e-9, 0.0, provider);
      } catch (const MiningMemoryExhausted& exhausted) {
        std::snprintf(message, sizeof message, "%s", exhausted.what());
      }
      EXPECT_TRUE(provider.itemsets.empty());
    }
    EXPECT_EQ(standalone::LiveBlocks(), liveBefore);
    return std::string(message);
  };
  const std::string chosen = refusal(AprioriMinerTesting::Counting::kChoose);
  EXPECT_NE(chosen.find("needs more than the memory budget of 1 MiB at level "), std::string::npos);
  EXPECT_EQ(chosen, refusal(AprioriMinerTesting::Counting::kLevelPairs));
  // Grown from the store (sparse data), the fallback is scanning, level by
  // level, which names the level as a run forced to scan does.
  const std::string scanned = refusal(AprioriMinerTesting::Counting::kScan);
  EXPECT_NE(scanned.find("needs more than the memory budget of 1 MiB at level "), std::string::npos);
  EXPECT_EQ(scanned, refusal(AprioriMinerTesting::Counting::kFromStore));

  // With room, every way gives every subset of every row.
  for (auto counting :
       {AprioriMinerTesting::Counting::kChoose, AprioriMinerTesting::Counting::kLevelPairs,
        AprioriMinerTesting::Counting::kFromStore}) {
    TestTransactionProvider provider(rows, false);
    AprioriMiner miner(nullptr, uint64_t{64} << 20);
    AprioriMinerTesting::ForceCounting(miner, counting);
    miner.Run(1e-9, 0.0, provider);
    EXPECT_EQ(provider.itemsets.size(), 30u * 4095u);
  }
}

// On threads the depth-first growth holds more at once; where that passes
// the budget it is redone on one thread. So at every budget, from too
// little to enough, each thread count gives the one thread's outcome:
// the same lines and itemsets, or the same refusal.
TEST(AprioriMinerTest, EveryThreadCountGivesTheOneThreadsOutcomeAtEveryBudget) {
  const Transactions rows = DisjointRows(30, 12);
  auto outcome = [&](uint64_t budget, int threads) {
    std::FILE* out = korvath_test::ScratchFile();
    char message[512] = {};  // not a heap string: the blocks are counted
    uint64_t itemsets = 0;
    uint64_t hash = 14695981039346656037u;  // FNV-1a over codes and supports in order
    const long liveBefore = standalone::LiveBlocks();
    {
      TestTransactionProvider provider(rows, false);
      {
        StreamSink sink(out);
        AprioriMiner miner(&sink, budget);
        miner.SetThreads(threads);
        try {
          miner.Run(1e-9, 0.0, provider);
        } catch (const MiningMemoryExhausted& exhausted) {
          std::snprintf(message, sizeof message, "%s", exhausted.what());
        }
      }
      itemsets = provider.itemsets.size();
      for (const auto& [codes, support] : provider.itemsets) {
        for (uint32_t code : codes) hash = (hash ^ code) * 1099511628211u;
        hash = (hash ^ (uint64_t{1} << 40 | static_cast<uint64_t>(support))) * 1099511628211u;
      }
    }
    EXPECT_EQ(standalone::LiveBlocks(), liveBefore);
    std::string text = message[0] != 0 ? std::string(message)
                                       : "mined " + std::to_string(itemsets) + " hash " +
                                             std::to_string(hash) + "\n";
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text += static_cast<char>(c);
    std::fclose(out);
    return text;
  };
  int refused = 0;
  int mined = 0;
  for (uint64_t budget = uint64_t{1} << 20; budget <= uint64_t{8} << 20; budget += 256 << 10) {
    const std::string one = outcome(budget, 1);
    (one.rfind("mined ", 0) == 0 ? mined : refused) += 1;
    for (int threads = 2; threads <= 4; ++threads) {
      EXPECT_EQ(outcome(budget, threads), one) << budget << " bytes, " << threads << " threads";
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(mined, 0);
}

}  // namespace
