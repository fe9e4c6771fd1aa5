// ItemValueMap: a compact map from item values (any unsigned 32-bit
// number) to nonzero unsigned 32-bit numbers, for the item tables when the
// values are too large for tables indexed by value: a matrix holding one
// value near 2 * 10^9 must not cost gigabytes. Open addressing with linear
// probing in one array; a slot is free while its number is 0, so 0 is
// never stored. At most half full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ItemValueMap {
 public:
  // The number stored for `key`, or 0.
  uint32_t Find(uint32_t key) const {
    if (slots_.empty()) return 0;
    for (size_t s = Home(key);; s = (s + 1) & mask_) {
      if (slots_[s].number == 0) return 0;
      if (slots_[s].key == key) return slots_[s].number;
    }
  }
  // The number of `key`, created as 0 when absent (set it nonzero before
  // the next call).
  uint32_t& operator[](uint32_t key);

  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Calls visit(key, number) for every entry, in no particular order.
  template <class Visitor>
  void ForEach(Visitor&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.number != 0) visit(slot.key, slot.number);
    }
  }
  void Clear() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
    mask_ = 0;
  }

 private:
  struct Slot {
    uint32_t key;
    uint32_t number;
  };
  size_t Home(uint32_t key) const {
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  void Grow();

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
};
