/*
 * Finds or creates a key's slot by linear probing, doubling the table before it would pass half
 * full, so that a probe ends at a free slot.
 */
#include "itemsets/mining/item_value_map.h"

uint32_t& ItemValueMap::operator[](uint32_t key) {
  // Tested before the lookup: with 32 entries in 64 slots (66 > 64) even a present key grows the
  // table.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  size_t s = Home(key);
  while (slots_[s].number != 0) {
    if (slots_[s].key == key) return slots_[s].number;
    s = (s + 1) & mask_;
  }
  // A new entry: the caller makes its number nonzero before the next call.
  slots_[s].key = key;
  ++size_;
  return slots_[s].number;
}

void ItemValueMap::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  const size_t capacity = old.empty() ? 64 : old.size() * 2;
  slots_.assign(capacity, Slot{0, 0});
  mask_ = capacity - 1;
  for (const Slot& slot : old) {
    if (slot.number == 0) continue;
    size_t s = Home(slot.key);
    while (slots_[s].number != 0) s = (s + 1) & mask_;
    slots_[s] = slot;
  }
}
