// A provider over an in-memory list of transactions for the mining tests.
// It records what the miner hands back: every call in order as text (for
// the exact-sequence tests) and the itemsets with their supports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/item_set.h"

class TestTransactionProvider final : public IAprioriDataProvider {
 public:
  using Transactions = std::vector<std::vector<uint32_t>>;

  // With `recordCalls` off only the itemsets are kept (large data sets).
  explicit TestTransactionProvider(Transactions transactions, bool recordCalls = true)
      : transactions_(std::move(transactions)), recordCalls_(recordCalls) {}

  int NextTransaction(ItemSet& transaction) override {
    if (cursor_ == transactions_.size()) {
      transaction.Clear();
      return 0;
    }
    const std::vector<uint32_t>& row = transactions_[cursor_++];
    transaction.Assign(row.data(), row.size());
    ++delivered;
    return 1;
  }
  void Rewind() override {
    cursor_ = 0;
    ++rewinds;
  }
  void Report(std::string text) override {
    if (recordCalls_) calls.push_back("Report:" + text);
  }
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override {
    itemsets.emplace_back(std::vector<uint32_t>(itemset.begin(), itemset.end()), support);
    if (!recordCalls_) return;
    std::string text = "Itemset:{";
    for (uint32_t code : itemset) {
      if (text.back() != '{') text += ",";
      text += std::to_string(code);
    }
    calls.push_back(text + "}=" + std::to_string(support));
  }

  // Checks what a run says its first itemset shares with the one before,
  // then takes the run one itemset at a time.
  void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems, const int32_t* supports,
                           size_t count, size_t shared) override {
    if (count > 0 && shared != kUnknownShared) {
      ++toldShared;
      size_t common = 0;
      if (!itemsets.empty()) {
        const std::vector<uint32_t>& before = itemsets.back().first;
        while (common < before.size() && common <= prefix.Size() &&
               before[common] == (common < prefix.Size() ? prefix[common] : lastItems[0])) {
          ++common;
        }
      }
      wrongShared += common != shared;
    }
    IAprioriDataProvider::AddFrequentItemsets(prefix, lastItems, supports, count, shared);
  }

  const std::vector<uint32_t>& ValueByCode() const { return valueByCode; }
  const std::vector<int32_t>& CodeByValue() const { return codeByValue; }
  size_t Cursor() const { return cursor_; }

  std::vector<std::string> calls;
  std::vector<std::pair<std::vector<uint32_t>, int32_t>> itemsets;
  size_t delivered = 0;
  size_t rewinds = 0;
  size_t toldShared = 0;   // runs that told their shared prefix
  size_t wrongShared = 0;  // of those, the ones that told it wrong

 private:
  Transactions transactions_;
  size_t cursor_ = 0;
  bool recordCalls_;
};
