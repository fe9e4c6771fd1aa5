// BitSlicedCounts: per row of a block and per itemset size, how many
// itemsets of that size the row contains, added a whole bit set of rows at
// a time (itemset_bitset_walk.h). Each size keeps a 16-bit counter per row
// as sixteen bit planes, so adding a set costs a few word operations per 64
// rows, however many rows it holds; before a counter could pass 65535 the
// planes are emptied into the 64-bit counts.
//
// A set added at a plane waits there for the next one (carry-save): the two
// and the plane go through one full adder, whose carry is added a plane up
// the same way. So every second add at a plane costs a step up, whatever
// the rows hold, where rippling each add up the planes costs as many steps
// as the longest carry among the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BitSlicedCounts {
 public:
  // Room for `sizes` sizes and blocks of up to 64 x maxWords rows; all
  // allocation is done here.
  BitSlicedCounts(size_t sizes, size_t maxWords);

  // Starts a block: row r's count of size index s goes to
  // counts[r * sizes + s], added to what is there.
  void Start(int64_t* counts);
  // Adds `weight` to size index s's count of every row set in
  // words[lo..hi). REQUIRES: s < sizes; hi <= maxWords.
  void Add(size_t s, uint64_t weight, const uint64_t* words, size_t lo, size_t hi);
  // Adds what the planes still hold to the counts; call at a block's end.
  void Finish();

  // sums[w], waiting[w], set[w] (the set read in [lo, hi) only, zero
  // elsewhere) through a full adder for w in [from, to): the sum bits to
  // sums, the carries to carries, waiting emptied; returns the OR of the
  // carries.
  using FullAdder = uint64_t (*)(uint64_t* sums, uint64_t* waiting, const uint64_t* set,
                                 size_t lo, size_t hi, uint64_t* carries, size_t from, size_t to);

 private:
  static constexpr size_t kPlanes = 16;
  static constexpr uint64_t kMostPending = 65535;

  // Adds the set once at plane `plane` (a weight of 2^plane).
  void AddAtPlane(size_t s, size_t plane, const uint64_t* words, size_t lo, size_t hi);
  // Empties size index s's planes into the counts.
  void Flush(size_t s);
  // Adds bits[lo..hi) x 2^plane to size index s's counts, clearing them.
  void Drain(size_t s, size_t plane, uint64_t* bits, size_t lo, size_t hi);

  size_t sizes_;
  size_t maxWords_;
  int64_t* counts_ = nullptr;
  std::vector<uint64_t> sums_;     // [s][plane][word]
  std::vector<uint64_t> waiting_;  // [s][plane][word]: a set waiting for the next
  std::vector<uint8_t> hasWaiting_;  // [s][plane]
  std::vector<uint32_t> waitingLo_;  // [s][plane]: the words a waiting set may hold
  std::vector<uint32_t> waitingHi_;
  std::vector<uint64_t> carries_;  // [plane][word]: the carry a plane hands up
  std::vector<uint64_t> pending_;  // per size: weight added since its last flush
  std::vector<size_t> lo_;         // per size: the words its sums may hold bits in
  std::vector<size_t> hi_;
  FullAdder fullAdder_;  // AVX2 where the processor has it
};
