// TransactionMultiset: the distinct recoded transactions of a mining run,
// each with the number of transactions that recode to it, so that every
// level counts each distinct transaction once, weighted. Flat storage: all
// code vectors back to back in one array, so the whole multiset takes a
// handful of allocations however many transactions it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/mining_memory_budget.h"

class TransactionMultiset {
 public:
  // `budget` (optional, not owned) is charged for the storage.
  explicit TransactionMultiset(MiningMemoryBudget* budget = nullptr) : budget_(budget) {}
  ~TransactionMultiset();
  TransactionMultiset(const TransactionMultiset&) = delete;
  TransactionMultiset& operator=(const TransactionMultiset&) = delete;

  // Adds one occurrence of codes[0..count). Entries added since the last
  // Consolidate are not merged yet.
  void Add(const uint32_t* codes, size_t count);
  // Merges equal entries (summing their multiplicities) and orders the
  // entries lexicographically by their codes, a proper prefix first.
  void Consolidate();

  size_t Size() const { return multiplicities_.size(); }
  const uint32_t* Codes(size_t entry) const { return codes_.data() + begins_[entry]; }
  size_t Length(size_t entry) const { return begins_[entry + 1] - begins_[entry]; }
  uint32_t Multiplicity(size_t entry) const { return multiplicities_[entry]; }
  // All codes of all entries, and the sum of the multiplicities.
  size_t TotalCodes() const { return codes_.size(); }
  uint64_t TotalMultiplicity() const;
  uint64_t MemoryBytes() const;

 private:
  MiningMemoryBudget* budget_;
  std::vector<uint32_t> codes_;
  // Entry e spans codes_[begins_[e] .. begins_[e + 1]); empty until the
  // first Add, so that an unused multiset allocates nothing.
  std::vector<size_t> begins_;
  std::vector<uint32_t> multiplicities_;
};
