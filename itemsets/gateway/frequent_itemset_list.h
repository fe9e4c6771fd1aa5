// FrequentItemsetList: the frequent itemsets a provider receives, in
// arrival order, stored flat and front-coded: per itemset its support, its
// size and how many leading items it shares with the itemset before it;
// only the items after that shared prefix are kept. The miner's export
// order (by size, lexicographic within a size) makes most itemsets share
// all but their last item with their predecessor, so an itemset costs
// about 12 to 16 bytes whatever its size, and the whole list four allocations
// per 16384 itemsets (past the first, storage grows in fixed chunks, not
// by copying).
// Any order is accepted; the list reads back in the order of arrival.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FrequentItemsetList {
 public:
  FrequentItemsetList() = default;
  FrequentItemsetList(const FrequentItemsetList&) = delete;
  FrequentItemsetList& operator=(const FrequentItemsetList&) = delete;

  // Appends the itemset items[0..size) (item codes, ascending) with its
  // support.
  void Add(const uint32_t* items, size_t size, int32_t support);

  size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The size of the largest itemset held.
  size_t LargestSize() const { return largest_; }

  // Calls visit(items, size, support) for every itemset in arrival order;
  // `items` points to its codes, valid during the call.
  template <class Visitor>
  void ForEach(Visitor&& visit) const;

  // Payload bytes of the storage.
  uint64_t MemoryBytes() const;

 private:
  static constexpr size_t kChunk = 16384;
  // One column in chunks of kChunk entries: past the first chunk (which
  // grows as usual, so that a short list stays small) appending never moves
  // what is stored.
  template <class T>
  struct Column {
    std::vector<std::vector<T>> chunks;
    void PushBack(T value) {
      if (chunks.empty() || chunks.back().size() == kChunk) {
        chunks.emplace_back();
        if (chunks.size() > 1) chunks.back().reserve(kChunk);
      }
      chunks.back().push_back(value);
    }
    const T& operator[](size_t i) const { return chunks[i / kChunk][i % kChunk]; }
    uint64_t Bytes() const {
      uint64_t bytes = 0;
      for (const std::vector<T>& chunk : chunks) bytes += chunk.capacity() * sizeof(T);
      return bytes;
    }
  };

  size_t count_ = 0;
  size_t largest_ = 0;
  // The size (low half) and the count of leading items shared with the
  // previous itemset (high half); kLongShape when either is 0xFFFF or more,
  // the two numbers then following in longShapes_.
  static constexpr uint32_t kLongShape = 0xFFFFFFFF;
  Column<int32_t> supports_;
  Column<uint32_t> shapes_;
  Column<uint32_t> tails_;  // the items after the shared prefix, back to back
  std::vector<uint32_t> longShapes_;
  std::vector<uint32_t> last_;  // the previous itemset, for the next Add
};

template <class Visitor>
void FrequentItemsetList::ForEach(Visitor&& visit) const {
  std::vector<uint32_t> items(largest_);
  size_t tail = 0;
  size_t longShape = 0;
  for (size_t i = 0; i < count_; ++i) {
    const uint32_t shape = shapes_[i];
    size_t size = shape & 0xFFFF;
    size_t shared = shape >> 16;
    if (shape == kLongShape) {
      size = longShapes_[longShape++];
      shared = longShapes_[longShape++];
    }
    for (size_t j = shared; j < size; ++j) items[j] = tails_[tail++];
    visit(static_cast<const uint32_t*>(items.data()), size, supports_[i]);
  }
}
