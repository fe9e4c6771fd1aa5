#include "itemsets/scoring/fpof_scoring.h"

#include <vector>

#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/scoring/itemset_bitset_walk.h"
#include "itemsets/scoring/itemset_trace.h"
#include "itemsets/scoring/record_rows.h"
#include "itemsets/scoring/row_parts.h"
#include "itemsets/scoring/row_term_sums.h"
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

// The same sums by the walk over the contained itemsets of the trie.
void SumByTrie(const ItemsetTrie& trie, const RecordRows& rows, const double* terms,
               int threads, double* sums) {
  const size_t parts = RowPartCount(threads, rows.RowCount(), kRowRun);
  ForEachRowPart(parts, [&](size_t part) {
    ContainedItemsets contained(trie);
    for (uint32_t row : RowsOfPart(part, parts, rows.RowCount())) {
      sums[row] = contained.SumOfTerms(rows.Codes(row), rows.Length(row), terms);
    }
  });
}

}  // namespace

bool ScoreFPOF(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k, uint64_t miningBudget) {
  AprioriMiner miner(result.progress, miningBudget);
  miner.SetInterruption(result.interruption);
  miner.SetThreads(result.threads);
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

  const double records = static_cast<double>(n);
  double* scores = result.scores.data();
  const double itemsetCount = static_cast<double>(itemsets.Size());
  if (log.IsOpen()) {
    for (int32_t r = 0; provider.NextTransaction(transaction) != 0; ++r) {
      double score = 0.0;
      itemset_scoring::WriteTransactionLine(log, transaction);
      ScoreAndTrace(log, provider, itemsets, transaction, records, score);
      scores[r] = score / itemsetCount;
      log.Printf("Final FPOF: %f\n\n", scores[r]);
    }
  } else {
    // Without a trace only the itemsets a record contains add their terms,
    // in list order, and records with the same frequent items are summed
    // once. A term depends on the support alone: one division per support
    // value.
    // Equal records are merged and ordered for the bit sets only: the trie
    // walk of a sparse table gains little from it.
    const bool bitsets = ItemsetBitsetWalk::Pays(itemsets, size_t(n));
    const RecordRows rows = ReadRecordRows(provider, bitsets);
    std::vector<double> terms(size_t(n) + 1);
    for (size_t s = 0; s < terms.size(); ++s) terms[s] = static_cast<double>(s) / records;
    std::vector<double> sums(rows.RowCount(), 0.0);
    if (bitsets) {
      SumRowTerms(itemsets, rows, terms.data(), result.threads, sums.data());
    } else {
      SumByTrie(*miner.GetTrie(), rows, terms.data(), result.threads, sums.data());
    }
    for (int32_t r = 0; r < n; ++r) scores[r] = sums[rows.RowOf(size_t(r))] / itemsetCount;
  }

  FlagMostExtreme(scores, static_cast<size_t>(n), k, ScoreDirection::kLowerIsOutlying,
                  result.flags.data());
  if (log.IsOpen()) {
    itemset_scoring::WriteScoreTable(log, scores, result.flags.data(), n);
    log.Close();
  }
  return true;
}
