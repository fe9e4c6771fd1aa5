// BitSlicedCounts: per row of a block and per itemset size, how many
// itemsets of that size the row contains, added a whole bit set of rows at
// a time (itemset_bitset_walk.h). Each size keeps a 16-bit counter per row
// as sixteen bit planes, so adding a set costs a few word operations per 64
// rows, however many rows it holds; before a counter could pass 65535 the
// planes are emptied into the 64-bit counts.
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

  using PlaneAdder = void (*)(uint64_t* planes, size_t stride, size_t plane, size_t top,
                              const uint64_t* words, size_t lo, size_t hi);

 private:
  static constexpr size_t kPlanes = 16;
  static constexpr uint64_t kMostPending = 65535;

  // Adds the set once at plane `plane` (a weight of 2^plane).
  void AddAtPlane(size_t s, size_t plane, const uint64_t* words, size_t lo, size_t hi);
  // Empties size index s's planes into the counts.
  void Flush(size_t s);

  size_t sizes_;
  size_t maxWords_;
  int64_t* counts_ = nullptr;
  std::vector<uint64_t> planes_;   // [s][plane][word]
  std::vector<uint64_t> pending_;  // per size: weight added since its last flush
  std::vector<size_t> lo_;         // per size: the words its planes may hold bits in
  std::vector<size_t> hi_;
  PlaneAdder addAtPlane_;  // AVX2 where the processor has it
};
