#include "itemsets/gateway/apriori_data_provider.h"

#include <algorithm>
#include <utility>

#include "itemsets/mining/support_threshold.h"

int IAprioriDataProvider::NextTransaction(ItemSet&) { return 0; }
void IAprioriDataProvider::Rewind() {}
void IAprioriDataProvider::Report(std::string) {}
void IAprioriDataProvider::AddRule(ItemSet&, ItemSet&, std::string, std::string) {}
void IAprioriDataProvider::AddFrequentItemset(ItemSet&, int32_t) {}

void IAprioriDataProvider::AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems,
                                               const int32_t* supports, size_t count, size_t) {
  const size_t size = prefix.Size();
  for (size_t i = 0; i < count; ++i) {
    prefix.Append(lastItems[i]);
    AddFrequentItemset(prefix, supports[i]);
    prefix.Truncate(size);
  }
}

namespace {

// Tables indexed by value stay while the largest value is at most this,
// for `occurrences` item occurrences read: a few entries per occurrence.
uint64_t DenseValueLimit(uint64_t occurrences) { return 4 * occurrences + 1024; }

// The count of every item value read: dense while the values stay small,
// else in a map.
struct ValueCounts {
  std::vector<uint32_t> counts;
  ItemValueMap countMap;
};

// What the pass read, besides the counts.
struct PassTotals {
  uint64_t occurrences = 0;
  uint32_t largest = 0;
  uint32_t transactionCount = 0;
  bool compact = false;  // the counts are in the map
};

// Moves the dense counts to the map.
void MoveCountsToMap(ValueCounts& counted) {
  for (size_t value = 0; value < counted.counts.size(); ++value) {
    if (counted.counts[value] != 0) {
      counted.countMap[static_cast<uint32_t>(value)] = counted.counts[value];
    }
  }
  std::vector<uint32_t>().swap(counted.counts);
}

// Counts the values of one non-empty transaction; `top` is its largest.
void CountTransaction(const ItemSet& transaction, uint32_t top, bool compact,
                      ValueCounts& counted) {
  if (compact) {
    for (uint32_t value : transaction) ++counted.countMap[value];
  } else {
    const size_t needed = static_cast<size_t>(top) + 1;
    if (counted.counts.size() < needed) counted.counts.resize(needed, 0);
    for (uint32_t value : transaction) ++counted.counts[value];
  }
}

// Reads every transaction from the current position.
PassTotals CountValues(IAprioriDataProvider& provider, ValueCounts& counted) {
  PassTotals totals;
  ItemSet transaction;
  while (provider.NextTransaction(transaction) != 0) {
    if (transaction.Empty()) continue;
    totals.occurrences += transaction.Size();
    const uint32_t top = transaction[transaction.Size() - 1];
    totals.largest = std::max(totals.largest, top);
    if (!totals.compact && top >= DenseValueLimit(totals.occurrences)) {
      totals.compact = true;
      MoveCountsToMap(counted);
    }
    CountTransaction(transaction, top, totals.compact, counted);
    ++totals.transactionCount;
  }
  return totals;
}

// (support, value) of the values counted at least `threshold` times,
// ascending: the order of the codes. Empties the count map.
std::vector<std::pair<uint32_t, uint32_t>> FrequentItems(ValueCounts& counted, bool compact,
                                                         uint64_t threshold) {
  std::vector<std::pair<uint32_t, uint32_t>> items;
  size_t frequent = 0;
  if (compact) {
    counted.countMap.ForEach([&](uint32_t, uint32_t count) { frequent += count >= threshold; });
    items.reserve(frequent);
    counted.countMap.ForEach([&](uint32_t value, uint32_t count) {
      if (count >= threshold) items.emplace_back(count, value);
    });
    counted.countMap.Clear();
  } else {
    const std::vector<uint32_t>& counts = counted.counts;
    for (uint32_t count : counts) frequent += count >= threshold;
    items.reserve(frequent);
    for (size_t value = 0; value < counts.size(); ++value) {
      if (counts[value] >= threshold) {
        items.emplace_back(counts[value], static_cast<uint32_t>(value));
      }
    }
  }
  std::sort(items.begin(), items.end());
  return items;
}

// Replaces `supports` and `valueByCode` by the two halves of `items`.
void SplitItems(const std::vector<std::pair<uint32_t, uint32_t>>& items,
                std::vector<uint32_t>& valueByCode, std::vector<uint32_t>& supports) {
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
}

void FillCodeMap(const std::vector<uint32_t>& valueByCode, ItemValueMap& codeMap) {
  for (size_t code = 0; code < valueByCode.size(); ++code) {
    codeMap[valueByCode[code]] = static_cast<uint32_t>(code + 1);
  }
}

void FillCodeByValue(const std::vector<uint32_t>& valueByCode, size_t entries,
                     std::vector<int32_t>& codeByValue) {
  codeByValue.assign(entries, 0);
  for (size_t code = 0; code < valueByCode.size(); ++code) {
    codeByValue[valueByCode[code]] = static_cast<int32_t>(code + 1);
  }
}

}  // namespace

uint32_t IAprioriDataProvider::CalculateItemSupports(double minimumFrequency,
                                                     std::vector<uint32_t>& supports) {
  ValueCounts counted;
  const PassTotals totals = CountValues(*this, counted);
  const uint64_t threshold = SupportThreshold(totals.transactionCount, minimumFrequency);
  const std::vector<std::pair<uint32_t, uint32_t>> items =
      FrequentItems(counted, totals.compact, threshold);
  SplitItems(items, valueByCode, supports);

  // The code table by value only while the values are small for the whole
  // pass (a dense count array can have started a map early: same codes).
  compactCodes =
      totals.transactionCount > 0 && totals.largest >= DenseValueLimit(totals.occurrences);
  codeMap.Clear();
  std::vector<int32_t>().swap(codeByValue);
  if (compactCodes) {
    FillCodeMap(valueByCode, codeMap);
  } else {
    FillCodeByValue(valueByCode, totals.transactionCount > 0 ? size_t(totals.largest) + 2 : 1,
                    codeByValue);
  }
  return totals.transactionCount;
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
