#include "itemsets/gateway/frequent_itemset_list.h"

#include <algorithm>

void FrequentItemsetList::Add(const uint32_t* items, size_t size, int32_t support) {
  size_t shared = 0;
  const size_t common = std::min(size, last_.size());
  while (shared < common && last_[shared] == items[shared]) ++shared;
  supports_.PushBack(support);
  PushShape(size, shared);
  for (size_t j = shared; j < size; ++j) tails_.PushBack(items[j]);
  last_.assign(items, items + size);
  largest_ = std::max(largest_, size);
  ++count_;
}

void FrequentItemsetList::AddRun(const uint32_t* prefix, size_t prefixSize,
                                 const uint32_t* lastItems, const int32_t* supports, size_t count,
                                 size_t shared) {
  if (count == 0) return;
  const size_t size = prefixSize + 1;
  if (shared == kUnknownShared) {
    shared = 0;
    const size_t common = std::min(size, last_.size());
    while (shared < common && last_[shared] == (shared < prefixSize ? prefix[shared] : lastItems[0])) {
      ++shared;
    }
  }
  supports_.PushBack(supports[0]);
  PushShape(size, shared);
  for (size_t j = shared; j < prefixSize; ++j) tails_.PushBack(prefix[j]);
  if (shared < size) tails_.PushBack(lastItems[0]);
  // The others share the whole prefix with the one before.
  for (size_t i = 1; i < count; ++i) {
    supports_.PushBack(supports[i]);
    PushShape(size, prefixSize);
    tails_.PushBack(lastItems[i]);
  }
  last_.assign(prefix, prefix + prefixSize);
  last_.push_back(lastItems[count - 1]);
  largest_ = std::max(largest_, size);
  count_ += count;
}

void FrequentItemsetList::PushShape(size_t size, size_t shared) {
  if (size < 0xFFFF && shared < 0xFFFF) {
    shapes_.PushBack(static_cast<uint32_t>(size) | static_cast<uint32_t>(shared) << 16);
  } else {
    shapes_.PushBack(kLongShape);
    longShapes_.push_back(static_cast<uint32_t>(size));
    longShapes_.push_back(static_cast<uint32_t>(shared));
  }
}

uint64_t FrequentItemsetList::MemoryBytes() const {
  return supports_.Bytes() + shapes_.Bytes() + tails_.Bytes() +
         (longShapes_.capacity() + last_.capacity()) * sizeof(uint32_t);
}

double FrequentItemsetList::SupportSum(double enough) const {
  double sum = 0.0;
  for (const std::vector<int32_t>& chunk : supports_.chunks) {
    for (int32_t support : chunk) {
      sum += support;
      if (sum >= enough) return sum;
    }
  }
  return sum;
}
