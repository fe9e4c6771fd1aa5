// The outlier selection of core/flag_most_extreme.h over a table held in
// blocks of rows (a distributed run): each block proposes its candidates,
// the driver merges them into a cut, and each block flags its records
// against the cut, so that exactly the records the single-machine
// selection flags on the whole table are flagged, ties and NaNs included.
//
// Why it is exact: the k passes flag, besides NaN records met as a pass's
// first unflagged record, the most extreme non-NaN records in (score,
// index) order. The global k first of that order are among the union of
// every block's k first; and a pass's first unflagged record never lies
// beyond record k - 1 (at most k - 1 records before it are flagged), so
// the NaN records below index k are the only ones a pass can take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/detector.h"

// A block's proposal: its k most extreme non-NaN records, most extreme
// first, and its NaN records whose index is below k. Indices are the whole
// table's.
struct BlockExtremes {
  std::vector<double> scores;
  std::vector<uint64_t> records;
  std::vector<uint64_t> nanRecords;
};

// Where the selection cuts: the non-NaN records up to (score, record) in
// the selection's order are flagged (none when chosen is 0), and the NaN
// records listed.
struct ExtremeCut {
  uint64_t chosen = 0;
  double score = 0.0;
  uint64_t record = 0;
  std::vector<uint64_t> nanRecords;
};

// The proposal of `n` scores whose first is record `firstRecord` of the
// table. REQUIRES: direction is not kNone.
BlockExtremes ProposeExtremes(const double* scores, size_t n, uint64_t firstRecord, int64_t k,
                              ScoreDirection direction);

// The cut of the k passes over all `records` of the table, from every
// block's proposal (in any order).
ExtremeCut MergeExtremes(const std::vector<BlockExtremes>& blocks, uint64_t records, int64_t k,
                         ScoreDirection direction);

// flags[i] = 1 for the block's records the cut flags, 0 for the others.
void FlagAgainstCut(const double* scores, size_t n, uint64_t firstRecord, const ExtremeCut& cut,
                    ScoreDirection direction, int32_t* flags);
