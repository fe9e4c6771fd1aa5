#include "itemsets/mining/transaction_multiset.h"

#include <algorithm>
#include <numeric>

namespace {
// The store is filled at level 2.
constexpr uint32_t kLevel = 2;
}  // namespace

TransactionMultiset::~TransactionMultiset() {
  ReleaseCharged(codes_, budget_);
  ReleaseCharged(begins_, budget_);
  ReleaseCharged(multiplicities_, budget_);
}

void TransactionMultiset::Add(const uint32_t* codes, size_t count) {
  if (begins_.empty()) {
    ReserveCharged(begins_, 1, budget_, kLevel);
    begins_.push_back(0);
  }
  ReserveCharged(codes_, codes_.size() + count, budget_, kLevel);
  codes_.insert(codes_.end(), codes, codes + count);
  ReserveCharged(begins_, begins_.size() + 1, budget_, kLevel);
  begins_.push_back(codes_.size());
  ReserveCharged(multiplicities_, multiplicities_.size() + 1, budget_, kLevel);
  multiplicities_.push_back(1);
}

void TransactionMultiset::Consolidate() {
  const size_t entries = Size();
  if (entries == 0) return;
  std::vector<uint32_t> order;
  ReserveCharged(order, entries, budget_, kLevel);
  order.resize(entries);
  std::iota(order.begin(), order.end(), uint32_t{0});
  auto less = [this](uint32_t a, uint32_t b) {
    return std::lexicographical_compare(Codes(a), Codes(a) + Length(a), Codes(b),
                                        Codes(b) + Length(b));
  };
  std::sort(order.begin(), order.end(), less);

  // The merged copy is built beside the original, then replaces it.
  std::vector<uint32_t> codes;
  ReserveCharged(codes, codes_.size(), budget_, kLevel);
  std::vector<size_t> begins;
  ReserveCharged(begins, entries + 1, budget_, kLevel);
  begins.push_back(0);
  std::vector<uint32_t> multiplicities;
  ReserveCharged(multiplicities, entries, budget_, kLevel);
  for (size_t i = 0; i < entries; ++i) {
    const uint32_t e = order[i];
    if (i > 0 && !less(order[i - 1], e)) {
      // Sorted, so not less means equal to the previous entry.
      multiplicities.back() += multiplicities_[e];
      continue;
    }
    codes.insert(codes.end(), Codes(e), Codes(e) + Length(e));
    begins.push_back(codes.size());
    multiplicities.push_back(multiplicities_[e]);
  }
  ReleaseCharged(order, budget_);
  ReleaseCharged(codes_, budget_);
  ReleaseCharged(begins_, budget_);
  ReleaseCharged(multiplicities_, budget_);
  codes_ = std::move(codes);
  begins_ = std::move(begins);
  multiplicities_ = std::move(multiplicities);
}

uint64_t TransactionMultiset::TotalMultiplicity() const {
  uint64_t total = 0;
  for (uint32_t m : multiplicities_) total += m;
  return total;
}

uint64_t TransactionMultiset::MemoryBytes() const {
  return codes_.capacity() * sizeof(uint32_t) + begins_.capacity() * sizeof(size_t) +
         multiplicities_.capacity() * sizeof(uint32_t);
}
