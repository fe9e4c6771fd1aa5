#include "itemsets/mining/transaction_multiset.h"

#include <algorithm>
#include <numeric>

void TransactionMultiset::Add(const uint32_t* codes, size_t count) {
  if (begins_.empty()) begins_.push_back(0);
  codes_.insert(codes_.end(), codes, codes + count);
  begins_.push_back(codes_.size());
  multiplicities_.push_back(1);
}

void TransactionMultiset::Consolidate() {
  const size_t entries = Size();
  if (entries == 0) return;
  std::vector<size_t> order(entries);
  std::iota(order.begin(), order.end(), size_t{0});
  auto less = [this](size_t a, size_t b) {
    return std::lexicographical_compare(Codes(a), Codes(a) + Length(a), Codes(b),
                                        Codes(b) + Length(b));
  };
  std::sort(order.begin(), order.end(), less);

  std::vector<uint32_t> codes;
  codes.reserve(codes_.size());
  std::vector<size_t> begins;
  begins.reserve(entries + 1);
  begins.push_back(0);
  std::vector<uint32_t> multiplicities;
  multiplicities.reserve(entries);
  for (size_t i = 0; i < entries; ++i) {
    const size_t e = order[i];
    if (i > 0 && !less(order[i - 1], e)) {
      // Sorted, so not less means equal to the previous entry.
      multiplicities.back() += multiplicities_[e];
      continue;
    }
    codes.insert(codes.end(), Codes(e), Codes(e) + Length(e));
    begins.push_back(codes.size());
    multiplicities.push_back(multiplicities_[e]);
  }
  codes_ = std::move(codes);
  begins_ = std::move(begins);
  multiplicities_ = std::move(multiplicities);
}
