// ValueCountTable: the count of every value code of one attribute over the
// records of a counted set. A lookup of a code that is not held inserts it
// with count 0, so a lookup never fails.
//
// Two layouts behind one interface: a dense array over [low, high] when the
// attribute's codes span a small range (the usual case for categorical data:
// one indexed load per lookup), open addressing otherwise. A code outside the
// dense range moves the table to open addressing; the counts are kept.
//
// Codes whose count is 0 contribute to nothing, so the visits below skip
// them, and both layouts give the same visits in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ValueCountTable {
 public:
  // Empties the table and lays it out for codes in [low, high], every code
  // of the attribute, given `records` records in all. REQUIRES: low <= high.
  // Any other code still works, only more slowly.
  void Prepare(int32_t low, int32_t high, uint32_t records);

  // The count of `code`, inserted with 0 when absent. The reference is valid
  // until the next lookup of a code that is not held.
  int32_t& Count(int32_t code) {
    const uint32_t offset = static_cast<uint32_t>(code) - static_cast<uint32_t>(low_);
    if (offset < denseSize_) return dense_[offset];
    return CountSlow(code);
  }

  // The count of `code`, 0 when absent; inserts nothing, so tables that no
  // one changes can be read from several threads at once.
  int32_t CountOf(int32_t code) const {
    const uint32_t offset = static_cast<uint32_t>(code) - static_cast<uint32_t>(low_);
    if (offset < denseSize_) return dense_[offset];
    return IsDense() ? 0 : HashedCountOf(code);
  }

  // Makes room for `codes` codes in all without growing again (the dense
  // layout has room for its range already).
  void Reserve(uint32_t codes);

  // ++Count(codes[i]) for i from 0 to n - 1.
  void CountCodes(const int32_t* codes, uint32_t n);
  // sums[i] += Count(codes[i]) converted to a double, for i from 0 to n - 1.
  void AddCounts(const int32_t* codes, uint32_t n, double* sums);

  // Calls visit(code, count) for every code with a non-zero count, in
  // ascending code order (so that sums over the table do not depend on its
  // layout).
  template <class Visit>
  void ForEachAscending(Visit&& visit) const;

  // sum + EntropyTerm(count, total) for every code, added one by one in
  // ascending code order; returns the new running sum.
  double AddEntropyTerms(double sum, uint32_t total) const;

  bool IsDense() const { return denseSize_ != 0; }
  // The dense layout's counts, of the codes DenseLow() to DenseLow() +
  // DenseSize() - 1 in order; valid until the next lookup of a code outside
  // them. REQUIRES: IsDense().
  const int32_t* DenseCounts() const { return dense_.data(); }
  int32_t DenseLow() const { return low_; }
  uint32_t DenseSize() const { return denseSize_; }

 private:
  // Marks an empty slot; the code itself lives in its own field.
  static constexpr int32_t kEmptyCode = INT32_MAX;

  struct Slot {
    int32_t code;
    int32_t count;
  };

  int32_t& CountSlow(int32_t code);
  int32_t HashedCountOf(int32_t code) const;
  int32_t& Insert(int32_t code);
  void MoveToHashed();
  void Grow();
  void Rehash(size_t capacity);  // a power of two
  void SortOrder() const;

  // Dense layout: dense_[code - low_] for codes in [low_, low_ + denseSize_);
  // for a small range, CountCodes' lanes (all 0 between calls) follow.
  int32_t low_ = 0;
  uint32_t denseSize_ = 0;
  std::vector<int32_t> dense_;

  // Open addressing, linear probing, capacity a power of two, at most half
  // full.
  std::vector<Slot> slots_;
  uint32_t used_ = 0;
  bool holdsEmptyCode_ = false;
  int32_t emptyCodeCount_ = 0;
  // Occupied slot positions in ascending code order, rebuilt after an
  // insertion.
  mutable std::vector<uint32_t> order_;
  mutable bool orderStale_ = false;
};

template <class Visit>
void ValueCountTable::ForEachAscending(Visit&& visit) const {
  if (IsDense()) {
    for (uint32_t offset = 0; offset < denseSize_; ++offset) {
      if (dense_[offset] != 0) {
        visit(static_cast<int32_t>(static_cast<uint32_t>(low_) + offset), dense_[offset]);
      }
    }
    return;
  }
  if (orderStale_) SortOrder();
  for (const uint32_t position : order_) {
    const Slot& slot = slots_[position];
    if (slot.count != 0) visit(slot.code, slot.count);
  }
  // The empty-slot marker is the largest code.
  if (holdsEmptyCode_ && emptyCodeCount_ != 0) visit(kEmptyCode, emptyCodeCount_);
}
