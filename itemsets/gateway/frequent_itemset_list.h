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
// Lists filled apart (on several threads) are joined in order by Append,
// their chunks moved: the joined list holds what one filled in that order
// holds, stored the same way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class FrequentItemsetList {
 public:
  FrequentItemsetList() = default;
  FrequentItemsetList(const FrequentItemsetList&) = delete;
  FrequentItemsetList& operator=(const FrequentItemsetList&) = delete;

  // Appends the itemset items[0..size) (item codes, ascending) with its
  // support.
  void Add(const uint32_t* items, size_t size, int32_t support);
  // For `shared` when the caller does not know it.
  static constexpr size_t kUnknownShared = SIZE_MAX;
  // Appends `count` itemsets prefix[0..prefixSize) + lastItems[i] with
  // supports[i]; what Add does one at a time, without comparing each with
  // the one before. REQUIRES: lastItems ascending, above the prefix's
  // items; `shared` the count of leading items the first of them shares
  // with the itemset added last (0 for the first of the list), or
  // kUnknownShared.
  void AddRun(const uint32_t* prefix, size_t prefixSize, const uint32_t* lastItems,
              const int32_t* supports, size_t count, size_t shared) {
    AddRunOf(
        prefix, prefixSize, count, shared, [lastItems](size_t i) { return lastItems[i]; },
        [supports](size_t i) { return supports[i]; });
  }
  // The same run read from `count` records that hold each last item as
  // `item` and its support as `counter` (the miner's nodes), so that they
  // need not be copied out first. REQUIRES: the supports fit an int32_t.
  template <class Node>
  void AddRunOfNodes(const uint32_t* prefix, size_t prefixSize, const Node* nodes, size_t count,
                     size_t shared) {
    AddRunOf(
        prefix, prefixSize, count, shared, [nodes](size_t i) { return nodes[i].item; },
        [nodes](size_t i) { return static_cast<int32_t>(nodes[i].counter); });
  }

  // Appends what `piece` holds after what this list holds, and empties it.
  // The piece's first itemset is front-coded against this list's last, as
  // Add would have stored it; the chunks are moved, not copied.
  void Append(FrequentItemsetList&& piece);

  size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The size of the largest itemset held.
  size_t LargestSize() const { return largest_; }
  // The sum of the supports held in list order (without reading the items),
  // or the partial sum once it reaches `enough`.
  double SupportSum(double enough = std::numeric_limits<double>::infinity()) const;

  // Calls visit(items, size, support) for every itemset in arrival order;
  // `items` points to its codes, valid during the call.
  template <class Visitor>
  void ForEach(Visitor&& visit) const;

  // Steps through the itemsets in arrival order, one Next() at a time, and
  // tells how many leading items each shares with the one before (what a
  // walk that keeps work per prefix can keep). Any number of readers may
  // go through one list at once.
  class Reader;

  // Payload bytes of the storage.
  uint64_t MemoryBytes() const;

 private:
  static constexpr size_t kChunk = 16384;
  // One column in chunks of up to kChunk entries: past the first chunk
  // (which grows as usual, so that a short list stays small) appending never
  // moves what is stored. Joined lists leave chunks that are not full
  // before later ones.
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
    uint64_t Bytes() const {
      uint64_t bytes = 0;
      for (const std::vector<T>& chunk : chunks) bytes += chunk.capacity() * sizeof(T);
      return bytes;
    }
  };

  // AddRun with lastItems[i] and supports[i] as itemAt(i) and supportAt(i).
  template <class ItemAt, class SupportAt>
  void AddRunOf(const uint32_t* prefix, size_t prefixSize, size_t count, size_t shared,
                ItemAt itemAt, SupportAt supportAt);
  // What the itemset prefix + {last} shares with the itemset added last.
  size_t SharedWithLast(const uint32_t* prefix, size_t prefixSize, uint32_t last) const;
  // The shape word of an itemset (below), kLongShape when it takes more.
  static uint32_t PackedShape(size_t size, size_t shared) {
    return size < 0xFFFF && shared < 0xFFFF
               ? static_cast<uint32_t>(size) | static_cast<uint32_t>(shared) << 16
               : kLongShape;
  }
  void PushShape(size_t size, size_t shared);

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

class FrequentItemsetList::Reader {
 public:
  // Where a reader stands: enough to go on from there (Where, Reader).
  struct Place {
    size_t next = 0;
    size_t longShape = 0;
    // The chunk after the one in hand, and the place in that one and its end.
    size_t entryChunk = 0;
    size_t entryAt = 0;
    size_t entryEnd = 0;
    size_t tailChunk = 0;
    size_t tailAt = 0;
    size_t tailEnd = 0;
    std::vector<uint32_t> items;  // the itemset read last, whose items the next may share
  };

  // Stands before the first itemset. REQUIRES: `list` outlives the reader
  // and gets no itemset meanwhile.
  explicit Reader(const FrequentItemsetList& list) : list_(list), items_(list.largest_) {}
  // Stands where `place` (from Where() of a reader of the same list) was.
  Reader(const FrequentItemsetList& list, const Place& place)
      : list_(list),
        items_(place.items),
        next_(place.next),
        longShape_(place.longShape),
        entryChunk_(place.entryChunk),
        entryAt_(place.entryAt),
        entryEnd_(place.entryEnd),
        tailChunk_(place.tailChunk),
        tailAt_(place.tailAt),
        tailEnd_(place.tailEnd) {
    items_.resize(list.largest_);
    if (entryAt_ < entryEnd_) {
      shapes_ = list.shapes_.chunks[entryChunk_ - 1].data();
      supports_ = list.supports_.chunks[entryChunk_ - 1].data();
    }
    if (tailAt_ < tailEnd_) tails_ = list.tails_.chunks[tailChunk_ - 1].data();
  }
  // Where a reader stands before itemsets 0, every, 2 every, ... of
  // `list` (the last one before its end), found from the itemsets' sizes
  // alone, so that readers can start apart without one reading up to
  // there. Each place's items are exactly the itemset before it.
  // REQUIRES: every >= 1.
  static std::vector<Place> PlacesEvery(const FrequentItemsetList& list, size_t every);

  // Where this reader stands, before the itemset the next Next() reads.
  Place Where() const {
    return Place{next_,      longShape_, entryChunk_, entryAt_, entryEnd_,
                 tailChunk_, tailAt_,    tailEnd_,    items_};
  }

  // Moves to the next itemset; false, and nothing read, past the last.
  bool Next() {
    if (next_ == list_.count_) return false;
    // The chunks in hand, so that a step costs no division or table look-up.
    if (entryAt_ == entryEnd_) {
      shapes_ = list_.shapes_.chunks[entryChunk_].data();
      supports_ = list_.supports_.chunks[entryChunk_].data();
      entryEnd_ = list_.shapes_.chunks[entryChunk_].size();
      entryAt_ = 0;
      ++entryChunk_;
    }
    const size_t at = entryAt_++;
    const uint32_t shape = shapes_[at];
    size_ = shape & 0xFFFF;
    shared_ = shape >> 16;
    if (shape == kLongShape) {
      size_ = list_.longShapes_[longShape_++];
      shared_ = list_.longShapes_[longShape_++];
    }
    for (size_t j = shared_; j < size_; ++j) {
      if (tailAt_ == tailEnd_) {
        tails_ = list_.tails_.chunks[tailChunk_].data();
        tailEnd_ = list_.tails_.chunks[tailChunk_].size();
        tailAt_ = 0;
        ++tailChunk_;
      }
      items_[j] = tails_[tailAt_++];
    }
    support_ = supports_[at];
    ++next_;
    return true;
  }

  // The current itemset. REQUIRES: the last Next() returned true.
  const uint32_t* Items() const { return items_.data(); }
  size_t Size() const { return size_; }
  // Its leading items that are the previous itemset's too (0 for the first).
  size_t Shared() const { return shared_; }
  int32_t Support() const { return support_; }
  // Its place in the list, from 0.
  size_t Index() const { return next_ - 1; }

 private:
  const FrequentItemsetList& list_;
  std::vector<uint32_t> items_;
  const uint32_t* shapes_ = nullptr;  // the chunks of the current itemset and tail item
  const int32_t* supports_ = nullptr;
  const uint32_t* tails_ = nullptr;
  size_t next_ = 0;
  size_t longShape_ = 0;
  size_t entryChunk_ = 0;
  size_t entryAt_ = 0;
  size_t entryEnd_ = 0;
  size_t tailChunk_ = 0;
  size_t tailAt_ = 0;
  size_t tailEnd_ = 0;
  size_t size_ = 0;
  size_t shared_ = 0;
  int32_t support_ = 0;
};

template <class ItemAt, class SupportAt>
void FrequentItemsetList::AddRunOf(const uint32_t* prefix, size_t prefixSize, size_t count,
                                   size_t shared, ItemAt itemAt, SupportAt supportAt) {
  if (count == 0) return;
  const size_t size = prefixSize + 1;
  if (shared == kUnknownShared) shared = SharedWithLast(prefix, prefixSize, itemAt(0));
  supports_.PushBack(supportAt(0));
  PushShape(size, shared);
  for (size_t j = shared; j < prefixSize; ++j) tails_.PushBack(prefix[j]);
  if (shared < size) tails_.PushBack(itemAt(0));
  // The others share the whole prefix with the one before: one shape.
  const uint32_t shape = PackedShape(size, prefixSize);
  for (size_t i = 1; i < count; ++i) {
    supports_.PushBack(supportAt(i));
    if (shape == kLongShape) {
      PushShape(size, prefixSize);
    } else {
      shapes_.PushBack(shape);
    }
    tails_.PushBack(itemAt(i));
  }
  last_.assign(prefix, prefix + prefixSize);
  last_.push_back(itemAt(count - 1));
  largest_ = std::max(largest_, size);
  count_ += count;
}

template <class Visitor>
void FrequentItemsetList::ForEach(Visitor&& visit) const {
  Reader reader(*this);
  while (reader.Next()) visit(reader.Items(), reader.Size(), reader.Support());
}
