// AVF over a block of integer codes (a distributed run's partition of a
// dask array of int16 or int32 codes): the counting and the scoring of
// partition_value_counts.h and learned_avf_scoring.h without the float64
// table they read, which would take 8 bytes a cell and one more pass. An
// integer is its own code (value_code.h), so the counts are the same; each
// score still adds its counts in attribute order, exact integers in
// doubles, and divides once by N x M of the fit: the same bits.
//
// The codes are column-major (entry (r, c) at codes[r + c * rows]) or, with
// rowMajor, row-major (at codes[r * columns + c]), as the block comes: a
// copy into the other layout would cost as much as the counting. int32
// blocks may not hold INT32_MIN, which is no code (the caller sends such a
// block through the float64 path, which refuses it by name).
#pragma once

#include <cstdint>

#include "core/record_scores.h"
#include "entropy/learned_value_counts.h"
#include "entropy/partition_value_counts.h"

template <class Code>
void CountCodeBlock(const Code* codes, uint32_t rows, uint32_t columns, bool rowMajor,
                    PartitionValueCounts& counts);

// Refuses (kInput) a block whose column count is not the fit's, or counts
// no fit gives (as ScoreAvfRecords does).
template <class Code>
RecordScores ScoreCodeBlock(const LearnedValueCounts& learned, const Code* codes, uint32_t rows,
                            uint32_t columns, bool rowMajor);
