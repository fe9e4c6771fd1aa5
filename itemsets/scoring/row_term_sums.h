// Each row's FPOF sum: 0.0 plus the term of every itemset of the list the
// row (record_rows.h) contains, added in list order, by bit sets over
// blocks of rows (itemset_bitset_walk.h), on worker threads.
//
// The rows are cut into parts (row_parts.h: long runs dealt back and
// forth), one per thread, each walking
// the whole list over its own rows into its own sums; a set is written
// straight into the batch that adds its term (row_term_adds.h). Every
// row's terms arrive one at a time in list order: the sums have the same
// bits on every thread count.
#pragma once

#include <cstdint>

#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/scoring/record_rows.h"

// sums[row] for every row of `rows`, terms[s] being the term of an itemset
// of support s. A part allocates its buffers before its loop over the list.
// REQUIRES: every code of the list below rows.ItemCount(); terms[s] >= 0
// (no NaN) for every support s of the list; sums has rows.RowCount() room.
void SumRowTerms(const FrequentItemsetList& list, const RecordRows& rows, const double* terms,
                 int threads, double* sums);
