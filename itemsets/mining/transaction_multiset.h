// TransactionMultiset: the distinct recoded transactions of a mining run,
// each with the number of transactions that recode to it, so that every
// level counts each distinct transaction once, weighted.
//
// Compact storage, since it lives as long as the miner and on sparse data
// is as large as the trie: one byte array, each entry its codes as gaps
// (the first code plus 1, then the differences, each an ordered varint,
// ordered_varint.h), a 0 byte, and its multiplicity. About 1.2 to 1.6 bytes
// per code where plain codes take 4 and their offsets 8 more per entry. The
// bytes compare as the codes do, so the entries are sorted and merged as
// bytes. Read in order (ForEach), or item by item (item_buckets.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/ordered_varint.h"

class TransactionMultiset {
 public:
  // `budget` (optional, not owned) is charged for the storage.
  explicit TransactionMultiset(MiningMemoryBudget* budget = nullptr) : budget_(budget) {}
  ~TransactionMultiset();
  TransactionMultiset(const TransactionMultiset&) = delete;
  TransactionMultiset& operator=(const TransactionMultiset&) = delete;

  // Adds one occurrence of codes[0..count). Entries added since the last
  // Consolidate are not merged yet. REQUIRES: the codes ascending and
  // distinct.
  void Add(const uint32_t* codes, size_t count);
  // Room at once for the entries of up to `transactions` transactions of
  // `codes` codes in all, each below `items`: what Add then writes needs
  // no move (a store grown by moves leaves the freed blocks resident).
  void Reserve(uint64_t codes, uint64_t transactions, size_t items);
  // Merges equal entries (summing their multiplicities) and orders the
  // entries lexicographically by their codes, a proper prefix first.
  void Consolidate();

  size_t Size() const { return entries_; }
  // All codes of all entries, the longest entry, and the sum of the
  // multiplicities.
  size_t TotalCodes() const { return codes_; }
  size_t LongestEntry() const { return longest_; }
  uint64_t TotalMultiplicity() const { return multiplicity_; }
  uint64_t MemoryBytes() const { return bytes_.capacity(); }
  // The k-subsets of the stored transactions (multiplicities counted) for
  // k = 0 .. out.size() - 1, at most UINT64_MAX: no more than that divided
  // by the threshold of k-itemsets can be frequent.
  void CountSubsets(std::vector<uint64_t>& out) const;

  // Calls visit(codes, length, multiplicity) for every entry in order, its
  // codes decoded into one buffer (valid during the call).
  template <class Visit>
  void ForEach(Visit&& visit) const {
    std::vector<uint32_t> codes(longest_);
    const uint8_t* at = bytes_.data();
    const uint8_t* const end = at + bytes_.size();
    while (at < end) {
      size_t length = 0;
      uint32_t multiplicity = 0;
      at = Read(at, codes.data(), length, multiplicity);
      visit(static_cast<const uint32_t*>(codes.data()), length, multiplicity);
    }
  }

  // The encoded entries, back to back.
  const uint8_t* Bytes() const { return bytes_.data(); }
  size_t ByteSize() const { return bytes_.size(); }
  // Decodes the entry at `at` into codes[0..length) and its multiplicity;
  // returns the next entry.
  static const uint8_t* Read(const uint8_t* at, uint32_t* codes, size_t& length,
                             uint32_t& multiplicity) {
    length = 0;
    uint32_t code = UINT32_MAX;  // the first gap is the code plus 1
    while (*at != 0) {
      uint32_t gap = 0;
      at = GetOrderedVarint(at, gap);
      code += gap;
      codes[length++] = code;
    }
    return GetOrderedVarint(at + 1, multiplicity);
  }

 private:
  MiningMemoryBudget* budget_;
  std::vector<uint8_t> bytes_;
  size_t entries_ = 0;
  size_t codes_ = 0;
  size_t longest_ = 0;
  uint64_t multiplicity_ = 0;
};
