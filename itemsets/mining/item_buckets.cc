/*
 * Links the stored transactions that have two or more codes into one list per code, in a single
 * walk over the store, then moves them from list to list as items are passed in ascending order.
 * An entry is in one list at a time, so one link and one cursor per entry are enough.
 */
#include "itemsets/mining/item_buckets.h"

ItemBuckets::ItemBuckets(const TransactionMultiset& transactions, size_t items,
                         MiningMemoryBudget* budget, uint32_t level)
    : budget_(budget), bytes_(transactions.Bytes()) {
  ReserveCharged(heads_, items, budget_, level);
  ReserveCharged(next_, transactions.Size(), budget_, level);
  // Cursors are byte offsets into the store, so 32 bits do only while its size stays below
  // UINT32_MAX.
  const bool wide = transactions.ByteSize() >= UINT32_MAX;
  if (wide) {
    ReserveCharged(wideCursor_, transactions.Size(), budget_, level);
    wideCursor_.resize(transactions.Size());
  } else {
    ReserveCharged(cursor_, transactions.Size(), budget_, level);
    cursor_.resize(transactions.Size());
  }
  ReserveCharged(later_, transactions.LongestEntry(), budget_, level);
  heads_.assign(items, kNone);
  next_.resize(transactions.Size());
  later_.resize(transactions.LongestEntry());
  // Each entry waits at its first code, unless that is its only one.
  const uint8_t* at = bytes_;
  const uint8_t* const end = at + transactions.ByteSize();
  for (uint32_t entry = 0; at < end; ++entry) {
    if (*at != 0) {
      uint32_t gap = 0;
      at = GetOrderedVarint(at, gap);
      // The first gap counts from -1: code 0 is stored as 1, which leaves the 0 byte free to end
      // the codes.
      if (*at != 0) Push(entry, gap - 1, static_cast<size_t>(at - bytes_));
    }
    while (*at != 0) at += OrderedVarintLength(*at);
    // Steps over the ending 0 and the multiplicity behind it.
    at += 1 + OrderedVarintLength(at[1]);
  }
}

ItemBuckets::~ItemBuckets() {
  ReleaseCharged(heads_, budget_);
  ReleaseCharged(next_, budget_);
  ReleaseCharged(cursor_, budget_);
  ReleaseCharged(wideCursor_, budget_);
  ReleaseCharged(later_, budget_);
}

void ItemBuckets::Pass(uint32_t item) {
  uint32_t entry = heads_[item];
  heads_[item] = kNone;
  while (entry != kNone) {
    // Read before Push, which overwrites the entry's link.
    const uint32_t following = next_[entry];
    uint32_t gap = 0;
    const uint8_t* at = GetOrderedVarint(bytes_ + Cursor(entry), gap);
    // A next code that is the entry's last makes no pair: the entry is done.
    if (*at != 0) Push(entry, item + gap, static_cast<size_t>(at - bytes_));
    entry = following;
  }
}
