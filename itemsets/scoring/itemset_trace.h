// Run-log sections shared by the FPOF and Otey traces. Each writes through
// RunLog::Printf, so a log that is not open receives nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/item_set.h"
#include "runlog/run_log.h"

namespace itemset_scoring {

// "Frequent Itemsets:\n", one line of "%d," item values per itemset in list
// order, then "\n".
void WriteItemsetDump(RunLog& log, const TessarAprioriDataProvider& provider,
                      const FrequentItemsetList& itemsets);
// "Current Transaction: ", the item values as "%d,", then "\n\n".
void WriteTransactionLine(RunLog& log, const ItemSet& transaction);
// "Outlier Scores and Flags:" and one "\n%f\t\t%d" per record; no line break
// at the end.
void WriteScoreTable(RunLog& log, const double* scores, const int32_t* flags, int32_t count);

}  // namespace itemset_scoring
