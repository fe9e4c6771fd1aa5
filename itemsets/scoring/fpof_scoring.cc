#include "itemsets/scoring/fpof_scoring.h"

#include <vector>

#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/scoring/itemset_trace.h"
#include "itemsets/scoring/outlier_selection.h"

bool ScoreFPOF(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k) {
  AprioriMiner miner;
  const int32_t n = static_cast<int32_t>(provider.GetMatrixView().rows);
  if (k >= n) return false;

  result.recordCount = n;
  miner.Run(minimumFrequency, 0.0, provider);
  result.AllocateArrays(n);

  ItemSet transaction;
  const std::vector<FrequentItemset>& itemsets = provider.GetFrequentItemsets();
  provider.Rewind();

  RunLog& log = result.log;
  if (result.logEnabled) {
    log.Open("fimFPOF ");
    itemset_scoring::WriteItemsetDump(log, provider, itemsets);
  }

  double* scores = result.scores;
  const double records = static_cast<double>(n);
  const double itemsetCount = static_cast<double>(itemsets.size());
  for (int32_t r = 0; provider.NextTransaction(transaction) != 0; ++r) {
    const bool tracing = log.IsOpen();
    if (tracing) itemset_scoring::WriteTransactionLine(log, transaction);
    for (const FrequentItemset& itemset : itemsets) {
      bool contained = true;
      for (uint32_t code : itemset.items) {
        if (!transaction.Contains(provider.GetItemValue(static_cast<int32_t>(code)))) {
          contained = false;
          break;
        }
      }
      // Each term on its own, added in list order: the sums must come out
      // bit for bit the same on every run.
      if (contained) {
        const double term = static_cast<double>(itemset.support) / records;
        scores[r] += term;
      }
      if (tracing) {
        if (contained) {
          log.Printf("Frequent Itemset Found. FPOF: %f\n", scores[r]);
        } else {
          log.Printf("Frequent Itemset Not Found.\n");
        }
      }
    }
    scores[r] = scores[r] / itemsetCount;
    if (tracing) log.Printf("Final FPOF: %f\n\n", scores[r]);
  }

  itemset_scoring::FlagLowestScores(scores, result.flags, n, k);
  if (log.IsOpen()) {
    itemset_scoring::WriteScoreTable(log, scores, result.flags, n);
    log.Close();
  }
  return true;
}
