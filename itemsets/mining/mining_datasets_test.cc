// Mining real FIMI data sets against known results: the number of frequent
// itemsets, and every reported support recounted independently from
// per-item transaction bitsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/test_transaction_provider.h"

namespace {

using Transactions = TestTransactionProvider::Transactions;

// One transaction per line; a file that uses item 0 (retail) is shifted by
// +1, as a data matrix would need, which changes no count.
Transactions ReadFimi(const std::string& path) {
  std::ifstream in(path);
  Transactions transactions;
  bool zero = false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream items(line);
    std::vector<uint32_t> transaction;
    for (uint32_t item; items >> item;) {
      zero = zero || item == 0;
      transaction.push_back(item);
    }
    transactions.push_back(std::move(transaction));
  }
  if (zero) {
    for (auto& transaction : transactions) {
      for (uint32_t& item : transaction) ++item;
    }
  }
  return transactions;
}

struct Expected {
  std::string file;
  size_t transactions;
  uint32_t threshold;
  uint64_t itemsets;
  uint64_t sumSquaredSupports;  // 0: not known
};

// Transaction sets per item value: a bitset for an item held by many
// transactions, a sorted list of transaction numbers for the others (the
// sparse files hold thousands of rare items).
class Covers {
 public:
  explicit Covers(const Transactions& transactions) : words_((transactions.size() + 63) / 64) {
    uint32_t largest = 0;
    for (const auto& transaction : transactions) {
      for (uint32_t item : transaction) largest = std::max(largest, item);
    }
    lists_.resize(size_t(largest) + 1);
    for (size_t t = 0; t < transactions.size(); ++t) {
      for (uint32_t item : transactions[t]) lists_[item].push_back(static_cast<uint32_t>(t));
    }
    bits_.resize(lists_.size());
    for (size_t item = 0; item < lists_.size(); ++item) {
      if (lists_[item].size() * 8 < words_) continue;
      bits_[item].assign(words_, 0);
      for (uint32_t t : lists_[item]) bits_[item][t / 64] |= uint64_t{1} << (t % 64);
    }
  }
  // The number of transactions that contain every one of the values.
  uint64_t Support(const std::vector<uint32_t>& values) const {
    uint64_t count = 0;
    const std::vector<uint32_t>* shortest = &lists_[values[0]];
    bool allDense = true;
    for (uint32_t value : values) {
      if (lists_[value].size() < shortest->size()) shortest = &lists_[value];
      allDense = allDense && !bits_[value].empty();
    }
    if (allDense && shortest->size() > words_) {
      for (size_t w = 0; w < words_; ++w) {
        uint64_t word = ~uint64_t{0};
        for (uint32_t value : values) word &= bits_[value][w];
        count += static_cast<uint64_t>(__builtin_popcountll(word));
      }
      return count;
    }
    for (uint32_t t : *shortest) {
      bool all = true;
      for (uint32_t value : values) {
        const std::vector<uint64_t>& bits = bits_[value];
        all =
            all && (bits.empty() ? std::binary_search(lists_[value].begin(), lists_[value].end(), t)
                                 : (bits[t / 64] >> (t % 64) & 1) != 0);
      }
      count += all;
    }
    return count;
  }

 private:
  size_t words_;
  std::vector<std::vector<uint32_t>> lists_;
  std::vector<std::vector<uint64_t>> bits_;  // empty for the rare items
};

void MineAndCheck(const Expected& e) {
  const Transactions transactions = ReadFimi(e.file);
  if (transactions.empty()) GTEST_SKIP() << e.file << " is not there";
  ASSERT_EQ(transactions.size(), e.transactions) << e.file;
  for (const auto& transaction : transactions) {
    ASSERT_FALSE(transaction.empty()) << e.file;
  }
  TestTransactionProvider provider(transactions, /*recordCalls=*/false);
  {
    AprioriMiner miner(nullptr);
    miner.Run(static_cast<double>(e.threshold) / static_cast<double>(e.transactions), 0.0,
              provider);
  }
  ASSERT_EQ(provider.itemsets.size(), e.itemsets) << e.file;

  const Covers covers(transactions);
  uint64_t sumOverRecords = 0;  // supports of the itemsets each record contains
  size_t wrong = 0;
  for (size_t i = 0; i < provider.itemsets.size(); ++i) {
    const auto& [codes, support] = provider.itemsets[i];
    ASSERT_FALSE(codes.empty());
    // Levels ascend, lexicographic code order within a level, no repeats.
    if (i > 0) {
      const auto& previous = provider.itemsets[i - 1].first;
      ASSERT_TRUE(previous.size() < codes.size() ||
                  (previous.size() == codes.size() && previous < codes))
          << e.file << " itemset " << i;
    }
    std::vector<uint32_t> values;
    for (uint32_t code : codes) values.push_back(provider.GetItemValue(static_cast<int32_t>(code)));
    const uint64_t recount = covers.Support(values);
    if (recount != static_cast<uint64_t>(support) || recount < e.threshold) ++wrong;
    sumOverRecords += static_cast<uint64_t>(support) * recount;
  }
  EXPECT_EQ(wrong, 0u) << e.file;
  if (e.sumSquaredSupports != 0) {
    EXPECT_EQ(sumOverRecords, e.sumSquaredSupports) << e.file;
  }
  // On threads: the very itemsets, in the same order (the sparse files grow
  // from the store, on one thread whatever the count).
  for (int threads = 2; threads <= 4; ++threads) {
    TestTransactionProvider threaded(transactions, false);
    AprioriMiner miner(nullptr);
    miner.SetThreads(threads);
    miner.Run(static_cast<double>(e.threshold) / static_cast<double>(e.transactions), 0.0,
              threaded);
    EXPECT_TRUE(threaded.itemsets == provider.itemsets) << e.file << " on " << threads;
  }
}

// Every subset of 21 items frequent: its middle levels (352716 itemsets)
// are larger than what the depth-first growth holds in one piece, so they
// are laid end to end from several, on every thread count. Two rows hold
// all 21 items and one all but the last: an itemset's support is 2 with
// item 21 and 3 without. Tallied as it comes (counts per size, order, a
// hash), since the 2^21 - 1 itemsets are too many to keep.
class TallyProvider final : public IAprioriDataProvider {
 public:
  explicit TallyProvider(Transactions transactions) : transactions_(std::move(transactions)) {}
  int NextTransaction(ItemSet& transaction) override {
    if (cursor_ == transactions_.size()) {
      transaction.Clear();
      return 0;
    }
    transaction.Assign(transactions_[cursor_].data(), transactions_[cursor_].size());
    ++cursor_;
    return 1;
  }
  void Rewind() override { cursor_ = 0; }
  void Report(std::string) override {}
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override {
    const std::vector<uint32_t> codes(itemset.begin(), itemset.end());
    if (perSize.size() <= codes.size()) perSize.resize(codes.size() + 1, 0);
    ++perSize[codes.size()];
    ordered = ordered && (previous.size() < codes.size() ||
                          (previous.size() == codes.size() && previous < codes));
    bool last = false;
    for (uint32_t code : codes) last = last || GetItemValue(static_cast<int32_t>(code)) == 21;
    wrongSupports += support != (last ? 2 : 3);
    for (uint32_t code : codes) hash = (hash ^ code) * 1099511628211u;
    hash = (hash ^ static_cast<uint32_t>(support)) * 1099511628211u;
    previous = codes;
  }

  std::vector<uint64_t> perSize;
  bool ordered = true;
  uint64_t wrongSupports = 0;
  uint64_t hash = 14695981039346656037u;

 private:
  Transactions transactions_;
  size_t cursor_ = 0;
  std::vector<uint32_t> previous;
};

TEST(MiningDatasetsTest, LevelsLargerThanOneBlockOfGrowth) {
  std::vector<uint32_t> all;
  for (uint32_t item = 1; item <= 21; ++item) all.push_back(item);
  const std::vector<uint32_t> allButLast(all.begin(), all.end() - 1);
  uint64_t oneThread = 0;
  for (int threads = 1; threads <= 4; ++threads) {
    TallyProvider provider({all, allButLast, all});
    AprioriMiner miner(nullptr);
    miner.SetThreads(threads);
    miner.Run(0.5, 0.0, provider);
    ASSERT_EQ(provider.perSize.size(), 22u) << threads;
    uint64_t binomial = 1;  // 21 choose k
    for (uint64_t k = 1; k <= 21; ++k) {
      binomial = binomial * (22 - k) / k;
      EXPECT_EQ(provider.perSize[k], binomial) << "size " << k << " on " << threads;
    }
    EXPECT_TRUE(provider.ordered) << threads;
    EXPECT_EQ(provider.wrongSupports, 0u) << threads;
    if (threads == 1) oneThread = provider.hash;
    EXPECT_EQ(provider.hash, oneThread) << threads;
  }
}

const std::string kDense = KORVATH_TEST_DATA_DIR;
const std::string kSparse = KORVATH_SPARSE_DATA_DIR;

TEST(MiningDatasetsTest, Mushroom) {
  MineAndCheck({kDense + "/mushroom.dat", 8124, 1625, 53583, 188036196368u});
}

TEST(MiningDatasetsTest, Chess) { MineAndCheck({kDense + "/chess.dat", 3196, 1918, 254944, 0}); }

// The sparse files of the benchmarks, when they are there (retail counts
// from item 0, which does not change any count).
TEST(MiningDatasetsTest, Retail) { MineAndCheck({kSparse + "/retail.dat", 88162, 9, 240852, 0}); }

TEST(MiningDatasetsTest, T10I4D100K) {
  MineAndCheck({kSparse + "/T10I4D100K.dat", 100000, 10, 411365, 0});
}

}  // namespace
