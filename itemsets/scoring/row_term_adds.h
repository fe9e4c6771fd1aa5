// Adding one itemset's term to the sum of every row that contains it, the
// rows given as a bit set (itemset_bitset_walk.h): the inner loop of FPOF.
// Where the processor has AVX2, 64 rows are added four at a time under a
// mask, a row outside the set adding +0.0, which leaves its sum's bits
// unchanged (the sums are never -0.0); elsewhere one row at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Adds `term` to sums[64 w + b] for every bit b set in words[w], w in
// [lo, hi), each sum once per call, so that terms added call after call
// arrive at each sum in call order.
// REQUIRES: every sum and the term are +0.0 or above (no NaN).
using RowTermAdder = void (*)(double* sums, const uint64_t* words, size_t lo, size_t hi,
                              double term);

// The fastest adder the processor runs (all give the same bits).
RowTermAdder FastestRowTermAdder();
// The one-row-at-a-time adder, for any processor.
void AddTermToRows(double* sums, const uint64_t* words, size_t lo, size_t hi, double term);

// The terms of up to kRowTermSets sets added at once, in order k = 0, 1,
// ..., count - 1, to the rows of words [first, last) only (so that workers
// can share out the words of one batch): set k's words [lo[k], hi[k]) are
// words[k][0 .. hi[k] - lo[k]), the rest zero. Each word's 64 sums are
// loaded and stored once per call. REQUIRES: count <= kRowTermSets; as for
// RowTermAdder.
constexpr size_t kRowTermSets = 8;
using RowTermSetsAdder = void (*)(double* sums, const uint64_t* const* words, const uint32_t* lo,
                                  const uint32_t* hi, const double* terms, size_t count,
                                  uint32_t first, uint32_t last);
RowTermSetsAdder FastestRowTermSetsAdder();
// The one-row-at-a-time form, for any processor.
void AddTermsToRows(double* sums, const uint64_t* const* words, const uint32_t* lo,
                    const uint32_t* hi, const double* terms, size_t count, uint32_t first,
                    uint32_t last);

// The terms of several itemsets added at once: each word of rows is
// loaded and stored once per batch, not once per itemset, and its rows
// still get the terms in the order they were taken (the same bits as one
// adder call per itemset).
class RowTermBatch {
 public:
  static constexpr size_t kItemsets = kRowTermSets;

  // Room for sets of up to maxWords words; all allocation is done here.
  explicit RowTermBatch(size_t maxWords);

  // Starts adding to `sums` (64 x maxWords of them).
  void Start(double* sums);
  // Takes one itemset's set words[lo..hi) (copied) and term; adds the batch
  // once it is full. REQUIRES: hi <= maxWords; as for RowTermAdder.
  void Add(const uint64_t* words, size_t lo, size_t hi, double term);
  // Where a set may be written in place, saving the copy: room for
  // maxWords words, valid until the next Take, Add or Finish.
  uint64_t* Room() { return bits_.data() + used_; }
  // Takes the set of words [lo, hi) written as room[0 .. hi - lo), room
  // being Room() + skip (the words [0, skip) of Room() are left unused).
  // REQUIRES: lo < hi <= maxWords; skip + hi - lo <= maxWords.
  void Take(size_t skip, uint32_t lo, uint32_t hi, double term);
  // Adds what is taken and not added yet; call before reading the sums.
  void Finish();

 private:
  size_t maxWords_;
  double* sums_ = nullptr;
  std::vector<uint64_t> bits_;  // kItemsets x maxWords_, the sets back to back
  size_t used_ = 0;
  const uint64_t* words_[kItemsets] = {};
  uint32_t lo_[kItemsets] = {};
  uint32_t hi_[kItemsets] = {};
  double terms_[kItemsets] = {};
  size_t count_ = 0;
  RowTermSetsAdder add_;  // AVX2 where the processor has it
};
