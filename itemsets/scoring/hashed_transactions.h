// HashedTransactions: distinct transactions (ascending item codes) with the
// number of times each was added, found equal by hashing as they arrive, so
// that a block of rows costs one hash probe a row instead of a sort of all
// its rows; only the distinct ones are sorted, at the end. A worker's
// recoding and the driver's merge of the workers' recoded blocks both
// collect into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class HashedTransactions {
 public:
  // Adds `multiplicity` occurrences of codes[0..count).
  void Add(const uint32_t* codes, size_t count, uint64_t multiplicity);

  size_t Size() const { return multiplicities_.size(); }
  // The entries in lexicographic order of their codes (a proper prefix
  // first): entry e of the order is Entry(Order()[e]).
  std::vector<uint32_t> Order() const;
  const uint32_t* Codes(size_t entry) const { return codes_.data() + begins_[entry]; }
  size_t Length(size_t entry) const { return begins_[entry + 1] - begins_[entry]; }
  uint64_t Multiplicity(size_t entry) const { return multiplicities_[entry]; }

 private:
  static uint64_t Hash(const uint32_t* codes, size_t count);
  bool Equal(size_t entry, const uint32_t* codes, size_t count) const;
  void Grow();

  std::vector<uint32_t> codes_;
  std::vector<size_t> begins_{0};
  std::vector<uint64_t> multiplicities_;
  std::vector<uint64_t> hashes_;
  // Open addressing: entry + 1 per slot, 0 for an empty one; a power of two
  // at most half full.
  std::vector<uint32_t> slots_;
};
