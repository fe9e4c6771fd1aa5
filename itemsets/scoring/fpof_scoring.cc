#include "itemsets/scoring/fpof_scoring.h"

#include <vector>

#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/scoring/itemset_trace.h"
#include "core/flag_most_extreme.h"

namespace {

// The record's score with its trace: every itemset of the list in order,
// tested item by item against the record's values, one log line each.
void ScoreAndTrace(RunLog& log, const TessarAprioriDataProvider& provider,
                   const FrequentItemsetList& itemsets, const ItemSet& transaction, double records,
                   double& score) {
  itemsets.ForEach([&](const uint32_t* items, size_t size, int32_t support) {
    bool contained = true;
    for (size_t i = 0; i < size; ++i) {
      if (!transaction.Contains(provider.GetItemValue(static_cast<int32_t>(items[i])))) {
        contained = false;
        break;
      }
    }
    // Each term on its own, added in list order: the sums must come out
    // bit for bit the same on every path.
    if (contained) {
      const double term = static_cast<double>(support) / records;
      score += term;
      log.Printf("Frequent Itemset Found. FPOF: %f\n", score);
    } else {
      log.Printf("Frequent Itemset Not Found.\n");
    }
  });
}

}  // namespace

bool ScoreFPOF(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k, uint64_t miningBudget) {
  AprioriMiner miner(result.progress, miningBudget);
  miner.SetInterruption(result.interruption);
  const int32_t n = static_cast<int32_t>(provider.GetMatrixView().rows);
  if (k >= n) return false;

  result.recordCount = n;
  miner.Run(minimumFrequency, 0.0, provider);
  result.AllocateArrays(n);

  ItemSet transaction;
  const FrequentItemsetList& itemsets = provider.GetFrequentItemsets();
  provider.Rewind();

  RunLog& log = result.log;
  if (result.logEnabled) {
    log.Open("fimFPOF ");
    itemset_scoring::WriteItemsetDump(log, provider, itemsets);
  }

  // Without a trace only the itemsets a record contains are visited, in
  // list order (the trie's levels are the list), so each sum adds the
  // same terms in the same order as the literal test of every itemset.
  // A term depends on the support alone: one division per support value.
  const ItemsetTrie& trie = *miner.GetTrie();
  ContainedItemsets contained(trie);
  std::vector<double> terms(size_t(trie.RootCounter()) + 1);
  const double records = static_cast<double>(n);
  for (size_t s = 0; s < terms.size(); ++s) terms[s] = static_cast<double>(s) / records;
  std::vector<uint32_t> codes;

  double* scores = result.scores.data();
  const double itemsetCount = static_cast<double>(itemsets.Size());
  for (int32_t r = 0; provider.NextTransaction(transaction) != 0; ++r) {
    double score = 0.0;
    if (log.IsOpen()) {
      itemset_scoring::WriteTransactionLine(log, transaction);
      ScoreAndTrace(log, provider, itemsets, transaction, records, score);
    } else {
      provider.RecodeTransaction(transaction, codes);
      score = contained.SumOfTerms(codes.data(), codes.size(), terms.data());
    }
    scores[r] = score / itemsetCount;
    if (log.IsOpen()) log.Printf("Final FPOF: %f\n\n", scores[r]);
  }

  FlagMostExtreme(scores, static_cast<size_t>(n), k, ScoreDirection::kLowerIsOutlying,
                  result.flags.data());
  if (log.IsOpen()) {
    itemset_scoring::WriteScoreTable(log, scores, result.flags.data(), n);
    log.Close();
  }
  return true;
}
