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

struct Expected {
  const char* file;
  size_t transactions;
  uint32_t threshold;
  uint64_t itemsets;
  uint64_t sumSquaredSupports;  // 0: not known
};

// Transaction sets as bitsets, one per item value.
class Covers {
 public:
  explicit Covers(const Transactions& transactions) : words_((transactions.size() + 63) / 64) {
    for (size_t t = 0; t < transactions.size(); ++t) {
      for (uint32_t item : transactions[t]) {
        if (item >= bits_.size()) bits_.resize(item + 1, std::vector<uint64_t>(words_, 0));
        bits_[item][t / 64] |= uint64_t{1} << (t % 64);
      }
    }
  }
  // The number of transactions that contain every one of the values.
  uint64_t Support(const std::vector<uint32_t>& values) const {
    uint64_t count = 0;
    for (size_t w = 0; w < words_; ++w) {
      uint64_t word = ~uint64_t{0};
      for (uint32_t value : values) word &= bits_[value][w];
      count += static_cast<uint64_t>(__builtin_popcountll(word));
    }
    return count;
  }

 private:
  size_t words_;
  std::vector<std::vector<uint64_t>> bits_;
};

void MineAndCheck(const Expected& e) {
  const Transactions transactions = ReadFimi(e.file);
  ASSERT_EQ(transactions.size(), e.transactions) << e.file;
  for (const auto& transaction : transactions) {
    ASSERT_FALSE(transaction.empty()) << e.file;
    ASSERT_GE(*std::min_element(transaction.begin(), transaction.end()), 1u) << e.file;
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
}

TEST(MiningDatasetsTest, Mushroom) {
  MineAndCheck({"mushroom.dat", 8124, 1625, 53583, 188036196368u});
}

TEST(MiningDatasetsTest, Chess) { MineAndCheck({"chess.dat", 3196, 1918, 254944, 0}); }

}  // namespace
