/*
 * Formats the run-log sections for itemsets, transactions and scores, writing piece by piece
 * through the log and keeping no state.
 */
#include "itemsets/scoring/itemset_trace.h"

namespace itemset_scoring {

void WriteItemsetDump(RunLog& log, const TessarAprioriDataProvider& provider,
                      const FrequentItemsetList& itemsets) {
  log.Printf("Frequent Itemsets:\n");
  itemsets.ForEach([&](const uint32_t* items, size_t size, int32_t) {
    for (size_t i = 0; i < size; ++i) {
      // The list holds item codes; the provider turns each back into the value from the table.
      log.Printf("%d,", static_cast<int>(provider.GetItemValue(static_cast<int32_t>(items[i]))));
    }
    log.Printf("\n");
  });
  log.Printf("\n");
}

void WriteTransactionLine(RunLog& log, const ItemSet& transaction) {
  log.Printf("Current Transaction: ");
  // Printed as they stand, without the provider's lookup that the itemset dump needs.
  for (uint32_t value : transaction) log.Printf("%d,", static_cast<int>(value));
  log.Printf("\n\n");
}

void WriteScoreTable(RunLog& log, const double* scores, const int32_t* flags, int32_t count) {
  log.Printf("Outlier Scores and Flags:");
  for (int32_t i = 0; i < count; ++i) log.Printf("\n%f\t\t%d", scores[i], flags[i]);
}

}  // namespace itemset_scoring
