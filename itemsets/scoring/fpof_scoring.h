// FPOF, the frequent-pattern outlier factor (He, Xu, Huang and Deng,
// 2005), as Korvath computes it: the score of a record is the sum, over the
// frequent itemsets it contains, of support / N, divided by the number of
// frequent itemsets |F|. The k lowest scores are the outliers.
//
// Where this differs from the published method: an empty itemset list is
// not special-cased, so every score is then 0/0 = NaN (the selection's NaN
// rule then flags records 0 to k-1).
#pragma once

#include <cstdint>

#include "itemsets/gateway/score_result.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/mining_memory_budget.h"

// Mines the provider's transactions at `minimumFrequency` (a fraction of the
// non-empty transactions), scores every record and flags the k lowest.
// Returns false, with `result` untouched and no log, when k is not smaller
// than the record count N. Otherwise sets recordCount, leaves N scores and
// flags in `result` and, when result.logEnabled, writes the "fimFPOF " run log.
// The miner keeps to `miningBudget` bytes and throws MiningMemoryExhausted
// past it. Without a log the cost grows with the itemsets the records
// contain (the sum of the supports) plus, on dense tables, |F| x the
// distinct records / 64 word operations, not with N x |F|; the scores are
// summed on result.threads threads, with the same bits for every count.
// With a log, the cost grows with the log's size.
// REQUIRES: the provider has not been mined yet and stands at its first row.
bool ScoreFPOF(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k, uint64_t miningBudget = DefaultMiningMemoryBudget());
