#include "itemsets/gateway/apriori_data_provider.h"

#include <algorithm>
#include <utility>

#include "itemsets/mining/support_threshold.h"

int IAprioriDataProvider::NextTransaction(ItemSet&) { return 0; }
void IAprioriDataProvider::Rewind() {}
void IAprioriDataProvider::Report(std::string) {}
void IAprioriDataProvider::AddRule(ItemSet&, ItemSet&, std::string, std::string) {}
void IAprioriDataProvider::AddFrequentItemset(ItemSet&, int32_t) {}

namespace {

// Tables indexed by value stay while the largest value is at most this,
// for `occurrences` item occurrences read: a few entries per occurrence.
uint64_t DenseValueLimit(uint64_t occurrences) { return 4 * occurrences + 1024; }

}  // namespace

uint32_t IAprioriDataProvider::CalculateItemSupports(double minimumFrequency,
                                                     std::vector<uint32_t>& supports) {
  // Counts by value: dense while the values stay small, else in a map.
  std::vector<uint32_t> counts;
  ItemValueMap countMap;
  bool compact = false;
  uint64_t occurrences = 0;
  uint32_t largest = 0;
  uint32_t transactionCount = 0;
  ItemSet transaction;
  while (NextTransaction(transaction) != 0) {
    if (transaction.Empty()) continue;
    occurrences += transaction.Size();
    const uint32_t top = transaction[transaction.Size() - 1];
    largest = std::max(largest, top);
    if (!compact && top >= DenseValueLimit(occurrences)) {
      compact = true;
      for (size_t value = 0; value < counts.size(); ++value) {
        if (counts[value] != 0) countMap[static_cast<uint32_t>(value)] = counts[value];
      }
      std::vector<uint32_t>().swap(counts);
    }
    if (compact) {
      for (uint32_t value : transaction) ++countMap[value];
    } else {
      const size_t needed = static_cast<size_t>(top) + 1;
      if (counts.size() < needed) counts.resize(needed, 0);
      for (uint32_t value : transaction) ++counts[value];
    }
    ++transactionCount;
  }

  const uint64_t threshold = SupportThreshold(transactionCount, minimumFrequency);
  // (support, value) ascending: the order of the codes.
  std::vector<std::pair<uint32_t, uint32_t>> items;
  if (compact) {
    size_t frequent = 0;
    countMap.ForEach([&](uint32_t, uint32_t count) { frequent += count >= threshold; });
    items.reserve(frequent);
    countMap.ForEach([&](uint32_t value, uint32_t count) {
      if (count >= threshold) items.emplace_back(count, value);
    });
    countMap.Clear();
  } else {
    size_t frequent = 0;
    for (uint32_t count : counts) frequent += count >= threshold;
    items.reserve(frequent);
    for (size_t value = 0; value < counts.size(); ++value) {
      if (counts[value] >= threshold) {
        items.emplace_back(counts[value], static_cast<uint32_t>(value));
      }
    }
  }
  std::sort(items.begin(), items.end());

  // Fresh vectors reserved to the exact length: trimmed by construction.
  std::vector<uint32_t> values;
  values.reserve(items.size());
  std::vector<uint32_t> itemSupports;
  itemSupports.reserve(items.size());
  for (const auto& item : items) {
    itemSupports.push_back(item.first);
    values.push_back(item.second);
  }
  valueByCode = std::move(values);
  supports = std::move(itemSupports);

  // The code table by value only while the values are small for the whole
  // pass (a dense count array can have started a map early: same codes).
  compactCodes = transactionCount > 0 && largest >= DenseValueLimit(occurrences);
  codeMap.Clear();
  std::vector<int32_t>().swap(codeByValue);
  if (compactCodes) {
    for (size_t code = 0; code < valueByCode.size(); ++code) {
      codeMap[valueByCode[code]] = static_cast<uint32_t>(code + 1);
    }
  } else {
    codeByValue.assign(transactionCount > 0 ? size_t(largest) + 2 : 1, 0);
    for (size_t code = 0; code < valueByCode.size(); ++code) {
      codeByValue[valueByCode[code]] = static_cast<int32_t>(code + 1);
    }
  }
  return transactionCount;
}

void IAprioriDataProvider::RecodeTransaction(const ItemSet& transaction,
                                             std::vector<uint32_t>& codes) const {
  codes.clear();
  for (uint32_t value : transaction) {
    const uint32_t code = CodeOf(value);
    if (code != 0) codes.push_back(code - 1);
  }
  // Codes follow support, not value: the order must be restored.
  std::sort(codes.begin(), codes.end());
}
