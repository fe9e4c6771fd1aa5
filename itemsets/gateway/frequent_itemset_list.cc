/*
 * Stores itemsets as parallel columns of chunks and works out reader positions from them. Add and
 * Append both front-code against last_, so it must hold the newest itemset before anything is
 * appended. Append rewrites only the piece's first itemset, then moves whole chunks. Supports and
 * shapes stay chunked alike, since readers index both with one position, while tail chunks have
 * boundaries of their own. PlacesEvery replays the shapes to find where readers can start.
 */
#include "itemsets/gateway/frequent_itemset_list.h"

#include <algorithm>
#include <iterator>

// After {2, 5, 7}, adding {2, 5, 9, 11} gives shared = 2 and stores only 9 and 11.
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

// Compares as if `last` followed the prefix in one array: {2, 5} and 7 against a stored {2, 5, 7,
// 9} give 3.
size_t FrequentItemsetList::SharedWithLast(const uint32_t* prefix, size_t prefixSize,
                                           uint32_t last) const {
  size_t shared = 0;
  const size_t common = std::min(prefixSize + 1, last_.size());
  while (shared < common && last_[shared] == (shared < prefixSize ? prefix[shared] : last)) {
    ++shared;
  }
  return shared;
}

void FrequentItemsetList::Append(FrequentItemsetList&& piece) {
  if (piece.count_ == 0) return;
  // The piece's first itemset came first in it, so it is stored whole, at
  // the head of its tails; what it shares with this list's last goes.
  const uint32_t shape = piece.shapes_.chunks.front().front();
  const size_t size = shape == kLongShape ? piece.longShapes_[0] : (shape & 0xFFFF);
  std::vector<std::vector<uint32_t>>& tails = piece.tails_.chunks;
  size_t shared = 0;
  const size_t common = std::min(size, last_.size());
  for (size_t chunk = 0, at = 0; shared < common; ++shared, ++at) {
    if (at == tails[chunk].size()) ++chunk, at = 0;
    if (tails[chunk][at] != last_[shared]) break;
  }
  if (shape == kLongShape) {
    piece.longShapes_[1] = static_cast<uint32_t>(shared);
  } else {
    // The new shared count cannot turn the word into kLongShape: it is at most size, which is
    // below 0xFFFF here.
    piece.shapes_.chunks.front().front() = static_cast<uint32_t>(size | shared << 16);
  }
  // The shared items can span chunks: dropping 20000 empties a first chunk of 16384 and takes 3616
  // from the next.
  for (size_t chunk = 0, drop = shared; drop > 0; ++chunk) {
    const size_t n = std::min(drop, tails[chunk].size());
    tails[chunk].erase(tails[chunk].begin(), tails[chunk].begin() + n);
    drop -= n;
  }
  // A reader steps into every chunk it reaches: none is left empty.
  tails.erase(tails.begin(),
              std::find_if(tails.begin(), tails.end(),
                           [](const std::vector<uint32_t>& c) { return !c.empty(); }));
  auto move = [](auto& to, auto& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
  };
  move(supports_.chunks, piece.supports_.chunks);
  move(shapes_.chunks, piece.shapes_.chunks);
  move(tails_.chunks, piece.tails_.chunks);
  // Readers take these pairs in sequence, so the piece's must follow this list's own.
  move(longShapes_, piece.longShapes_);
  last_ = std::move(piece.last_);
  piece.last_.clear();
  largest_ = std::max(largest_, piece.largest_);
  count_ += piece.count_;
  piece.count_ = 0;
  piece.largest_ = 0;
}

void FrequentItemsetList::PushShape(size_t size, size_t shared) {
  const uint32_t shape = PackedShape(size, shared);
  shapes_.PushBack(shape);
  if (shape == kLongShape) {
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
      // Tested after adding, so the support that reaches the bound counts: 5, 4, 3 with enough = 8
      // gives 9.
      if (sum >= enough) return sum;
    }
  }
  return sum;
}

std::vector<FrequentItemsetList::Reader::Place> FrequentItemsetList::Reader::PlacesEvery(
    const FrequentItemsetList& list, size_t every) {
  // Where each tail chunk starts in the tails taken as one.
  const std::vector<std::vector<uint32_t>>& tails = list.tails_.chunks;
  std::vector<size_t> tailStarts(tails.size() + 1, 0);
  for (size_t k = 0; k < tails.size(); ++k) tailStarts[k + 1] = tailStarts[k] + tails[k].size();
  auto tailAt = [&](size_t offset) {
    // Finds the last chunk starting at or before offset: with starts 0, 16384, 16484, offset 16384
    // is item 0 of chunk 1.
    const size_t k = size_t(std::upper_bound(tailStarts.begin(), tailStarts.end(), offset) -
                            tailStarts.begin()) -
                     1;
    return tails[k][offset - tailStarts[k]];
  };
  std::vector<Place> places;
  std::vector<size_t> at(list.largest_);  // where each item of the itemset before lies
  size_t size = 0;
  size_t longShape = 0;
  size_t tail = 0;
  size_t tailChunk = 0;  // the one holding `tail`, or past the last
  size_t index = 0;
  size_t untilPlace = 0;  // itemsets before the next place (no division per itemset)
  const std::vector<std::vector<uint32_t>>& shapes = list.shapes_.chunks;
  for (size_t c = 0; c < shapes.size(); ++c) {
    const std::vector<uint32_t>& chunk = shapes[c];
    for (size_t e = 0; e < chunk.size(); ++e, ++index) {
      // At 0 the decrement wraps, but the count is reset at once; with every = 3, places fall
      // before itemsets 0, 3, 6.
      if (untilPlace-- == 0) {
        untilPlace = every - 1;
        Place place;
        place.next = index;
        place.longShape = longShape;
        // A chunk not yet in hand when at its start (as a reader leaves it).
        place.entryChunk = e == 0 ? c : c + 1;
        place.entryAt = e;
        place.entryEnd = e == 0 ? 0 : chunk.size();
        while (tailChunk < tails.size() && tailStarts[tailChunk + 1] <= tail) ++tailChunk;
        // Exactly at a chunk's start tailAt and tailEnd both stay 0, which makes the reader load
        // tailChunk when it needs an item.
        if (tailChunk < tails.size() && tail > tailStarts[tailChunk]) {
          place.tailChunk = tailChunk + 1;
          place.tailAt = tail - tailStarts[tailChunk];
          place.tailEnd = tails[tailChunk].size();
        } else {
          place.tailChunk = tailChunk;
        }
        place.items.resize(size);
        // size and at still describe the itemset before this one; they are updated only below.
        for (size_t j = 0; j < size; ++j) place.items[j] = tailAt(at[j]);
        places.push_back(std::move(place));
      }
      const uint32_t shape = chunk[e];
      size_t shared = shape >> 16;
      size = shape & 0xFFFF;
      if (shape == kLongShape) {
        size = list.longShapes_[longShape++];
        shared = list.longShapes_[longShape++];
      }
      // Only offsets past the shared prefix change: after {2, 5, 7} at 0, 1, 2, the itemset {2, 6}
      // sets at[1] to 3 and keeps at[0].
      for (size_t j = shared; j < size; ++j) at[j] = tail++;
    }
  }
  return places;
}
