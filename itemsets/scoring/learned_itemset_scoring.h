// FPOF and Otey scores of records against the itemsets a Korvath fit
// learned (learned_itemsets.h): the scores those records would have had in
// the fit, had its itemsets been the ones they were scored with. Each row
// of `table` is read as the fit reads its rows (the set of its positive
// entries, truncated, whatever their column), and the learned itemsets it
// contains are found in the fit's order (learned_trie.h):
//
//   ScoreFpofRecords  the sum of support / N over those itemsets, added in
//                     the learned order, over the number of learned itemsets
//                     (NaN when there are none); lower is more outlying.
//   ScoreOteyRecords  C(M, t) less those of size t, over t, summed as Otey's
//                     score sums them (otey_scoring.h); higher is more
//                     outlying. M is the fit's attribute count.
//
// On the fit's own table both give the fit's scores bit for bit.
//
// Refusals (kInput): an entry of 2^31 or more; learned itemsets no fit
// gives; Otey only: a table whose column count is not the fit's, or learned
// itemsets larger than it.
#pragma once

#include "core/record_scores.h"
#include "core/table_view.h"
#include "itemsets/scoring/learned_itemsets.h"

RecordScores ScoreFpofRecords(const LearnedItemsets& learned, const TableView& table);
RecordScores ScoreOteyRecords(const LearnedItemsets& learned, const TableView& table);
