// ItemBuckets: the stored transactions taken item by item, ascending, each
// entry waiting in the bucket of its next code. Taking item a finds the
// entries that hold a together with a later code, which is what the pairs
// of a and the class of a (depth_first_growth.h) are made from, without a
// list of entries per item: 8 bytes per entry instead of 4 per code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/transaction_multiset.h"

class ItemBuckets {
 public:
  // Buckets for the codes below `items`; charges `budget` (not owned,
  // optional) at `level`. REQUIRES: every code below `items`; the store
  // outlives the buckets and is not changed meanwhile.
  ItemBuckets(const TransactionMultiset& transactions, size_t items, MiningMemoryBudget* budget,
              uint32_t level);
  ~ItemBuckets();
  ItemBuckets(const ItemBuckets&) = delete;
  ItemBuckets& operator=(const ItemBuckets&) = delete;

  // Calls visit(later, count, multiplicity) for every entry that holds
  // `item` and a later code, later[0..count) its codes after `item`
  // (valid during the call), then moves each to its next code's bucket.
  // REQUIRES: every item taken (or passed) once, in ascending order.
  template <class Visit>
  void Take(uint32_t item, Visit&& visit) {
    uint32_t entry = heads_[item];
    heads_[item] = kNone;
    while (entry != kNone) {
      const uint32_t following = next_[entry];
      const uint8_t* at = bytes_ + Cursor(entry);
      // The first later code is always there; where the entry waits next.
      uint32_t gap = 0;
      at = GetOrderedVarint(at, gap);
      uint32_t code = item + gap;
      later_[0] = code;
      size_t count = 1;
      const size_t afterFirst = static_cast<size_t>(at - bytes_);
      while (*at != 0) {
        at = GetOrderedVarint(at, gap);
        code += gap;
        later_[count++] = code;
      }
      uint32_t multiplicity = 0;
      GetOrderedVarint(at + 1, multiplicity);
      visit(static_cast<const uint32_t*>(later_.data()), count, multiplicity);
      if (count >= 2) Push(entry, later_[0], afterFirst);
      entry = following;
    }
  }
  // Moves the entries of `item` on without reading them.
  void Pass(uint32_t item);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  size_t Cursor(uint32_t entry) const {
    return wideCursor_.empty() ? cursor_[entry] : wideCursor_[entry];
  }
  void Push(uint32_t entry, uint32_t code, size_t cursor) {
    if (wideCursor_.empty()) {
      cursor_[entry] = static_cast<uint32_t>(cursor);
    } else {
      wideCursor_[entry] = cursor;
    }
    next_[entry] = heads_[code];
    heads_[code] = entry;
  }

  MiningMemoryBudget* budget_;
  const uint8_t* bytes_;
  std::vector<uint32_t> heads_;   // per code: its first entry, or kNone
  std::vector<uint32_t> next_;    // per entry: the next in its bucket
  // Per entry: its byte after the bucket's code (wide for a store of 4 GiB
  // or more, the other one left empty).
  std::vector<uint32_t> cursor_;
  std::vector<uint64_t> wideCursor_;
  std::vector<uint32_t> later_;   // the codes a visit sees
};
