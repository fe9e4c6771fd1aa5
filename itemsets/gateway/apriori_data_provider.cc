#include "itemsets/gateway/apriori_data_provider.h"

#include <algorithm>
#include <utility>

#include "itemsets/mining/support_threshold.h"

int IAprioriDataProvider::NextTransaction(ItemSet&) { return 0; }
void IAprioriDataProvider::Rewind() {}
void IAprioriDataProvider::Report(std::string) {}
void IAprioriDataProvider::AddRule(ItemSet&, ItemSet&, std::string, std::string) {}
void IAprioriDataProvider::AddFrequentItemset(ItemSet&, int32_t) {}

uint32_t IAprioriDataProvider::CalculateItemSupports(double minimumFrequency,
                                                     std::vector<uint32_t>& supports) {
  // Dense by item value: the tables follow the largest value seen.
  std::vector<uint32_t> counts;
  uint32_t transactionCount = 0;
  ItemSet transaction;
  while (NextTransaction(transaction) != 0) {
    if (transaction.Empty()) continue;
    const size_t needed = static_cast<size_t>(transaction[transaction.Size() - 1]) + 1;
    if (counts.size() < needed) counts.resize(needed, 0);
    for (uint32_t value : transaction) ++counts[value];
    ++transactionCount;
  }

  const uint64_t threshold = SupportThreshold(transactionCount, minimumFrequency);
  size_t frequent = 0;
  for (uint32_t count : counts) {
    if (count >= threshold) ++frequent;
  }
  // (support, value) ascending: the order of the codes.
  std::vector<std::pair<uint32_t, uint32_t>> items;
  items.reserve(frequent);
  for (size_t value = 0; value < counts.size(); ++value) {
    if (counts[value] >= threshold) items.emplace_back(counts[value], static_cast<uint32_t>(value));
  }
  std::sort(items.begin(), items.end());

  // Fresh vectors reserved to the exact length: trimmed by construction.
  std::vector<uint32_t> values;
  values.reserve(frequent);
  std::vector<uint32_t> itemSupports;
  itemSupports.reserve(frequent);
  for (const auto& item : items) {
    itemSupports.push_back(item.first);
    values.push_back(item.second);
  }
  valueByCode = std::move(values);
  supports = std::move(itemSupports);

  codeByValue.assign(counts.size() + 1, 0);
  for (size_t code = 0; code < valueByCode.size(); ++code) {
    codeByValue[valueByCode[code]] = static_cast<int32_t>(code + 1);
  }
  return transactionCount;
}

void IAprioriDataProvider::RecodeTransaction(const ItemSet& transaction,
                                             std::vector<uint32_t>& codes) const {
  codes.clear();
  for (uint32_t value : transaction) {
    if (value < codeByValue.size() && codeByValue[value] != 0) {
      codes.push_back(static_cast<uint32_t>(codeByValue[value] - 1));
    }
  }
  // Codes follow support, not value: the order must be restored.
  std::sort(codes.begin(), codes.end());
}
