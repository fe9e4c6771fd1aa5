// IAprioriDataProvider: what the Apriori miner reads transactions from and
// hands its results to. A concrete base with do-nothing defaults; the miner
// knows nothing of where transactions come from. Host-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/item_value_map.h"

// One mined itemset: its item codes (ascending) and its support count.
struct FrequentItemset {
  std::vector<uint32_t> items;
  int32_t support;
};

class FrequentItemsetList;

struct AssociationRule {
  std::vector<uint32_t> antecedent;
  std::vector<uint32_t> consequent;
  int32_t support;
  double confidence;
};

class IAprioriDataProvider {
 public:
  // Fills `transaction` with the item values of the next transaction and
  // returns 1, or returns 0 when none is left.
  virtual int NextTransaction(ItemSet& transaction);
  // Makes the next NextTransaction deliver the first transaction again.
  virtual void Rewind();
  virtual void Report(std::string text);
  virtual void AddRule(ItemSet& antecedent, ItemSet& consequent, std::string support,
                       std::string confidence);
  // Receives one frequent itemset (item codes) with its support.
  virtual void AddFrequentItemset(ItemSet& itemset, int32_t support);
  // For `shared` when the caller does not know it.
  static constexpr size_t kUnknownShared = SIZE_MAX;
  // Receives `count` frequent itemsets that differ in their last item
  // only: prefix + lastItems[i] with supports[i], lastItems ascending above
  // the prefix's items. The first shares `shared` leading items with the
  // itemset received just before it (kUnknownShared if not known), each
  // later one all of `prefix` with its predecessor: what a front-coded
  // store need not compare again. The default hands them one at a time to
  // AddFrequentItemset. `prefix` is as it was on return.
  virtual void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems,
                                   const int32_t* supports, size_t count, size_t shared);

  // The front-coded list the itemsets go to, which the miner then fills
  // itself, from its nodes and on several threads in pieces joined in order
  // (FrequentItemsetList::Append), instead of calling the above; null, the
  // default, when every itemset must come through those calls, in order.
  virtual FrequentItemsetList* ListForPieces() { return nullptr; }

  // The item value of a code. REQUIRES: code < number of frequent items.
  uint32_t GetItemValue(int32_t code) const { return valueByCode[code]; }

  // The 1-item pass: reads every transaction from the current position (no
  // Rewind first), codes the items whose support reaches
  // SupportThreshold(N, minimumFrequency) in ascending support, ties by
  // ascending value, and replaces `supports` by their supports by code.
  // Fills both code tables. Returns N, the count of non-empty transactions.
  //
  // The tables indexed by value (the counts, and codeByValue with its
  // largest value seen + 2 entries) are used while the values are small:
  // at most 4 x the item occurrences + 1024. Larger values go to a compact
  // map instead (codeByValue then stays empty); the codes are the same.
  uint32_t CalculateItemSupports(double minimumFrequency, std::vector<uint32_t>& supports);
  // Replaces `codes` by the ascending codes of the transaction's frequent
  // items (values without a code are dropped).
  void RecodeTransaction(const ItemSet& transaction, std::vector<uint32_t>& codes) const;
  // The code of a value + 1, or 0 when the value has no code.
  uint32_t CodeOf(uint32_t value) const {
    if (!compactCodes)
      return value < codeByValue.size() ? static_cast<uint32_t>(codeByValue[value]) : 0;
    return codeMap.Find(value);
  }

 protected:
  IAprioriDataProvider() = default;
  // Providers are never destroyed through a base pointer.
  ~IAprioriDataProvider() = default;

  std::vector<int32_t> codeByValue;   // item value -> code + 1, 0 = no code
  std::vector<uint32_t> valueByCode;  // code -> item value
  // For large values: value -> code + 1 (frequent values only).
  ItemValueMap codeMap;
  bool compactCodes = false;
};
