// ItemsetBitsetWalk: the rows (record_rows.h) of a block that contain each
// frequent itemset, as a bit set, for the itemsets of a list in list order.
// An itemset's set is its prefix's set ANDed with its last item's, and the
// sets of the current itemset's prefixes are kept on a stack, so an itemset
// that shares all but its last item with the one before costs one AND over
// the words where both have rows. A score then costs a bit scan per
// contained itemset instead of a walk through a trie per record.
//
// Bit b of word w stands for the (64 w + b)-th row of the loaded block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/scoring/record_rows.h"

class ItemsetBitsetWalk {
 public:
  // Room for blocks of up to `maxRows` rows whose codes lie below
  // `itemCount`, and for itemsets of up to `largest` items. Every buffer is
  // allocated here; loading and walking allocate nothing but the list
  // reader of each Run.
  ItemsetBitsetWalk(size_t itemCount, size_t largest, size_t maxRows);

  // The rows of a block for `itemCount` items: as many as keep the item
  // sets and the prefix stack within about a megabyte (a core's cache),
  // from 64 to 16384.
  static size_t BlockRows(size_t itemCount, size_t largest);

  // Whether scoring `rows` rows by these bit sets beats the walk through
  // the trie (contained_itemsets.h): the sets cost a few word operations
  // per itemset and 64 rows, the walk about a term's time per contained
  // itemset (the sum of the supports) and more per child it looks at.
  // Dense tables pay, sparse ones (many items, itemsets in few records)
  // do not.
  static bool Pays(const FrequentItemsetList& list, size_t rows);

  // Makes the rows order[0..count) of `rows` the block, bit b of word w
  // standing for row order[64 w + b].
  // REQUIRES: count <= maxRows; every code of those rows below itemCount.
  void Load(const RecordRows& rows, const uint32_t* order, size_t count);

  // For every itemset of `list` in order: when sameAsPrefix(index) holds,
  // the itemset is taken to be in the very rows of its prefix (its first
  // size - 1 items) and is neither computed nor visited; otherwise
  // visit(ordinal, size, support, words, lo, hi) is called when some row of
  // the block contains it, its rows being the set bits of words[lo..hi)
  // (the words outside are zero). `ordinal` counts the itemsets not skipped
  // so far, from 0, whether visited or not.
  // REQUIRES: every code of the list below itemCount and no itemset larger
  // than `largest`; an itemset of size 1 is never sameAsPrefix.
  template <class SameAsPrefix, class Visit>
  void Run(const FrequentItemsetList& list, SameAsPrefix&& sameAsPrefix, Visit&& visit) {
    Run(list, FrequentItemsetList::Reader::Place{}, list.Size(), 0, sameAsPrefix, visit);
  }
  // The same for the `count` itemsets from `place` on, whose ordinals start
  // at firstOrdinal.
  template <class SameAsPrefix, class Visit>
  void Run(const FrequentItemsetList& list, const FrequentItemsetList::Reader::Place& place,
           size_t count, size_t firstOrdinal, SameAsPrefix&& sameAsPrefix, Visit&& visit);

  // The walk driven by the caller's reader, one itemset at a time, so that
  // several walks can share out one list (each a stretch) and keep each
  // set in a place of their own until it is used. Restart() before the
  // first itemset of a stretch; then Step() for each itemset the reader
  // stands on, in list order.
  void Restart() { valid_ = 0; }
  // Non-zero words [first, last) of a set.
  struct Span {
    uint32_t first;
    uint32_t last;
  };
  struct Rows {
    const uint64_t* words;  // the set's words [lo, hi): words[0 .. hi - lo)
    uint32_t lo;
    uint32_t hi;     // lo == hi: no row of the block has the itemset
    uint32_t used;   // words of `out` written and to be kept
  };
  // The set of the itemset the reader stands on, written to `out` (room for
  // the block's words), trimmed to its non-zero words.
  // REQUIRES: as for Run; reader.Next() returned true.
  Rows Step(const FrequentItemsetList::Reader& reader, uint64_t* out);

 private:
  // out[w - lo] = a[w] & b[w] for w in [lo, hi); returns the first and
  // past-last non-zero word (0 and 0 when all are zero).
  using WordAnd = Span (*)(uint64_t* out, const uint64_t* a, const uint64_t* b, uint32_t lo,
                           uint32_t hi);

  // The set of stack level `depth` as level depth - 1's ANDed with `item`'s.
  void Extend(size_t depth, uint32_t item);

  size_t maxWords_;
  size_t words_ = 0;  // of the loaded block
  std::vector<uint64_t> itemBits_;  // itemCount x maxWords_
  std::vector<uint32_t> itemLo_;    // per item, its first and past-last non-zero word
  std::vector<uint32_t> itemHi_;
  std::vector<uint64_t> stackBits_;  // (largest + 1) x maxWords_; level 0: every row
  std::vector<const uint64_t*> level_;  // the set of each stack level (may be a lower one's)
  std::vector<uint32_t> lo_;
  std::vector<uint32_t> hi_;
  size_t valid_ = 0;   // for Step: the stack levels 1 .. valid_ hold the current prefixes
  WordAnd andWords_;  // four words at a time where AVX2 runs
};

inline void ItemsetBitsetWalk::Extend(size_t depth, uint32_t item) {
  const uint32_t lo = std::max(lo_[depth - 1], itemLo_[item]);
  const uint32_t hi = std::min(hi_[depth - 1], itemHi_[item]);
  uint64_t* out = stackBits_.data() + depth * maxWords_;
  level_[depth] = out;
  if (lo >= hi) {
    lo_[depth] = hi_[depth] = 0;
    return;
  }
  const Span span =
      andWords_(out + lo, level_[depth - 1], itemBits_.data() + size_t(item) * maxWords_, lo, hi);
  lo_[depth] = span.first;
  hi_[depth] = span.last;
}

inline ItemsetBitsetWalk::Rows ItemsetBitsetWalk::Step(const FrequentItemsetList::Reader& reader,
                                                       uint64_t* out) {
  const size_t size = reader.Size();
  const uint32_t* items = reader.Items();
  // The last itemset's own set went to its caller, not to the stack: a
  // prefix it is of is made again.
  for (size_t depth = std::min(reader.Shared(), valid_) + 1; depth < size; ++depth) {
    Extend(depth, items[depth - 1]);
  }
  valid_ = size - 1;
  const uint32_t item = items[size - 1];
  const uint32_t lo = std::max(lo_[size - 1], itemLo_[item]);
  const uint32_t hi = std::min(hi_[size - 1], itemHi_[item]);
  if (lo >= hi) return Rows{out, 0, 0, 0};
  const Span span =
      andWords_(out, level_[size - 1], itemBits_.data() + size_t(item) * maxWords_, lo, hi);
  if (span.first == span.last) return Rows{out, 0, 0, 0};
  return Rows{out + (span.first - lo), span.first, span.last, span.last - lo};
}

template <class SameAsPrefix, class Visit>
void ItemsetBitsetWalk::Run(const FrequentItemsetList& list,
                            const FrequentItemsetList::Reader::Place& place, size_t count,
                            size_t firstOrdinal, SameAsPrefix&& sameAsPrefix, Visit&& visit) {
  FrequentItemsetList::Reader reader(list, place);
  size_t ordinal = firstOrdinal;
  // Nothing is on the stack for the first itemset.
  bool first = true;
  for (size_t taken = 0; taken < count && reader.Next(); ++taken) {
    const size_t size = reader.Size();
    const uint32_t* items = reader.Items();
    // Levels up to the shared items still hold this itemset's prefixes.
    const size_t shared = first ? 0 : reader.Shared();
    first = false;
    for (size_t depth = shared + 1; depth < size; ++depth) Extend(depth, items[depth - 1]);
    if (sameAsPrefix(reader.Index())) {
      if (shared < size) {
        level_[size] = level_[size - 1];
        lo_[size] = lo_[size - 1];
        hi_[size] = hi_[size - 1];
      }
      continue;
    }
    if (shared < size) Extend(size, items[size - 1]);
    if (lo_[size] < hi_[size]) {
      visit(ordinal, size, reader.Support(), static_cast<const uint64_t*>(level_[size]),
            size_t{lo_[size]}, size_t{hi_[size]});
    }
    ++ordinal;
  }
}
