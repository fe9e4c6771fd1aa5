// ItemSet: an ordered set of unsigned 32-bit numbers, ascending, without
// duplicates. It carries item values (a transaction) or item codes (a mined
// itemset). Kept as a sorted vector: no allocation per element, and one set
// is reused for a whole pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class ItemSet {
 public:
  using const_iterator = std::vector<uint32_t>::const_iterator;

  void Clear() { items_.clear(); }
  // Inserts `item`; returns false when it was present already.
  bool Insert(uint32_t item) {
    auto at = std::lower_bound(items_.begin(), items_.end(), item);
    if (at != items_.end() && *at == item) return false;
    items_.insert(at, item);
    return true;
  }
  // Removes `item`; returns false when it was absent.
  bool Erase(uint32_t item) {
    auto at = std::lower_bound(items_.begin(), items_.end(), item);
    if (at == items_.end() || *at != item) return false;
    items_.erase(at);
    return true;
  }
  bool Contains(uint32_t item) const {
    return std::binary_search(items_.begin(), items_.end(), item);
  }
  // Replaces the contents by `items` in any order, repeats merged.
  void Assign(const uint32_t* items, size_t count) {
    items_.assign(items, items + count);
    std::sort(items_.begin(), items_.end());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
  }
  void Reserve(size_t count) { items_.reserve(count); }
  // Keeps the `count` smallest items. REQUIRES: count <= Size().
  void Truncate(size_t count) { items_.resize(count); }
  // Appends `item`. REQUIRES: item above every item held.
  void Append(uint32_t item) { items_.push_back(item); }

  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const uint32_t* Data() const { return items_.data(); }
  uint32_t operator[](size_t i) const { return items_[i]; }

 private:
  std::vector<uint32_t> items_;
};
