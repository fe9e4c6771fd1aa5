#include "itemsets/scoring/record_rows.h"

#include <algorithm>
#include <numeric>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/item_set.h"

void RecordRows::Add(const uint32_t* codes, size_t count) {
  recordCodes_.insert(recordCodes_.end(), codes, codes + count);
  recordStarts_.push_back(recordCodes_.size());
}

void RecordRows::Finish(bool merge) {
  const size_t records = recordStarts_.size() - 1;
  if (!merge) {
    rowOf_.resize(records);
    std::iota(rowOf_.begin(), rowOf_.end(), 0u);
    rowCodes_.swap(recordCodes_);
    rowStarts_.swap(recordStarts_);
    for (uint32_t code : rowCodes_) itemCount_ = std::max<size_t>(itemCount_, size_t(code) + 1);
    std::vector<uint32_t>().swap(recordCodes_);
    std::vector<size_t>().swap(recordStarts_);
    return;
  }
  const uint32_t* codes = recordCodes_.data();
  const size_t* starts = recordStarts_.data();
  // The reflected Gray order of the records as sets, taken from the largest
  // code down: at the first code one record holds and the other does not,
  // the holder comes first when the codes they share above it are even in
  // number, last when odd. Records alike sit together, and those holding a
  // code stay next to each other across the boundaries of the larger codes'
  // runs, so that an itemset's rows form fewer, longer runs.
  auto before = [&](uint32_t a, uint32_t b) {
    size_t i = starts[a + 1];
    size_t j = starts[b + 1];
    bool odd = false;
    for (;;) {
      const bool aLeft = i > starts[a];
      const bool bLeft = j > starts[b];
      if (!aLeft || !bLeft) {
        if (aLeft == bLeft) return false;  // the same codes
        return aLeft != odd;  // the one with a code left holds one more
      }
      if (codes[i - 1] == codes[j - 1]) {
        odd = !odd;
        --i;
        --j;
        continue;
      }
      return (codes[i - 1] > codes[j - 1]) != odd;
    }
  };
  std::vector<uint32_t> order(records);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), before);

  rowOf_.assign(records, 0);
  rowCodes_.reserve(recordCodes_.size());
  for (size_t i = 0; i < records; ++i) {
    const uint32_t record = order[i];
    if (i == 0 || before(order[i - 1], record)) {
      rowCodes_.insert(rowCodes_.end(), codes + starts[record], codes + starts[record + 1]);
      rowStarts_.push_back(rowCodes_.size());
    }
    rowOf_[record] = static_cast<uint32_t>(rowStarts_.size() - 2);
  }
  for (uint32_t code : rowCodes_) itemCount_ = std::max<size_t>(itemCount_, size_t(code) + 1);
  std::vector<uint32_t>().swap(recordCodes_);
  std::vector<size_t>().swap(recordStarts_);
}

RecordRows ReadRecordRows(IAprioriDataProvider& provider, bool merge) {
  RecordRows rows;
  ItemSet transaction;
  std::vector<uint32_t> codes;
  while (provider.NextTransaction(transaction) != 0) {
    provider.RecodeTransaction(transaction, codes);
    rows.Add(codes.data(), codes.size());
  }
  rows.Finish(merge);
  return rows;
}
