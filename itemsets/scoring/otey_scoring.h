// Otey's score (Otey, Ghoting and Parthasarathy, 2006), as Korvath computes
// it: the infrequent subsets of a record, each weighted by one over its
// size. The subsets are never listed: for each size t the record starts from
// C(M, t), M the attribute count, and loses one for every frequent t-itemset
// it contains. The k highest scores are the outliers.
//
// Where this differs from the published method: every record starts from
// the subsets of M items, also a record with fewer items (cells that are
// not positive, repeated values), and subset sizes are not capped. Counts are
// 64-bit and exact, so tables of up to 66 attributes are scored.
#pragma once

#include <cstdint>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/gateway/score_result.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/mining_memory_budget.h"

// The widest table whose subset counts C(M, t) all fit a signed 64-bit count.
constexpr int32_t kOteyMaximumAttributes = 66;

// Mines at `minimumFrequency`, scores every record and flags the k highest.
// REQUIRES: the table has at most kOteyMaximumAttributes columns (the
// detector refuses wider ones). Returns false, with `result`
// untouched and no log, when k is not smaller than N. Otherwise sets
// recordCount and attributeCount, leaves N scores and flags in `result` and,
// when result.logEnabled, writes the "fimOtey " run log. The miner keeps to
// `miningBudget` bytes (see ScoreFPOF). Without a log the itemsets a
// record contains are counted, not tested one by one: on dense tables
// a group of itemsets in the same records at a time, on result.threads
// threads (the same bits for every count).
// REQUIRES: the provider has not been mined yet and stands at its first row.
bool ScoreOtey(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k, uint64_t miningBudget = DefaultMiningMemoryBudget());

// C(m, 1) .. C(m, m): the subsets of each size a record of m attributes
// starts from.
std::vector<int64_t> OteySubsetCounts(int32_t m);

// The score of a record from its infrequent subsets, infrequent[t - 1] of
// size t: the sum of infrequent[t - 1] / t in ascending t, the sizes with
// none left out.
double OteyScore(const std::vector<int64_t>& infrequent);

// The score of each of `rows` rows from its contained frequent itemsets per
// size, counts[row * sizes + t - 1] of size t, taken from `subsetCounts`.
std::vector<double> OteyRowScores(const std::vector<int64_t>& subsetCounts, const int64_t* counts,
                                  size_t rows, size_t sizes);

// Lowers entry |X| - 1 of `counts` (the count of |X|-subsets) once for every
// itemset X of the list that `transaction` contains, tracing each test into
// result.log when it is open. REQUIRES: counts has an entry for every size.
void CountFrequentSubsets(ScoreResult& result, const TessarAprioriDataProvider& provider,
                          const ItemSet& transaction, const FrequentItemsetList& itemsets,
                          std::vector<int64_t>& counts);
