// FPOF and Otey scores of a partition of a table (a block of its rows, as a
// cluster's worker holds it) against the itemsets the whole table's fit
// learned (learned_itemsets.h), by the path one machine takes on the whole
// table: where ItemsetBitsetWalk::Pays for the fit's N records (dense
// tables), bit sets of rows per itemset over the partition's records with
// equal ones merged, as ScoreFPOF and ScoreOtey score without a log; else
// the walk through the learned trie (learned_itemset_scoring.h).
//
// Either way each record's FPOF terms are added one at a time in the
// learned order and Otey's counts are exact integers, so a record's score
// has the bits one machine gives it, however the table is cut.
//
// Refusals: those of ScoreFpofRecords and ScoreOteyRecords, with their
// messages.
#pragma once

#include "core/record_scores.h"
#include "core/table_view.h"
#include "itemsets/scoring/learned_itemsets.h"

struct PartitionScores {
  RecordScores scores;
  bool byBitsets = false;  // the path taken: bit sets (true) or the learned trie
};

PartitionScores ScoreFpofPartition(const LearnedItemsets& learned, const TableView& table);
PartitionScores ScoreOteyPartition(const LearnedItemsets& learned, const TableView& table);
