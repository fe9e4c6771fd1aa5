#include "itemsets/scoring/otey_scoring.h"

#include <cstddef>

#include "itemsets/mining/apriori_miner.h"
#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/scoring/itemset_trace.h"
#include "core/flag_most_extreme.h"

namespace {

void WriteCounts(RunLog& log, const std::vector<int64_t>& counts) {
  for (size_t t = 0; t < counts.size(); ++t) {
    log.Printf("%d-Subsets: %lld\n", static_cast<int>(t + 1), static_cast<long long>(counts[t]));
  }
}

}  // namespace

std::vector<int64_t> OteySubsetCounts(int32_t m) {
  // Pascal's rule: additions only, so no intermediate value exceeds the
  // largest coefficient.
  std::vector<int64_t> row(static_cast<size_t>(m) + 1, 0);
  row[0] = 1;
  for (int32_t i = 1; i <= m; ++i) {
    for (int32_t j = i; j >= 1; --j) row[j] += row[j - 1];
  }
  return std::vector<int64_t>(row.begin() + 1, row.end());
}

double OteyScore(const std::vector<int64_t>& infrequent) {
  double score = 0.0;
  for (size_t t = 0; t < infrequent.size(); ++t) {
    if (infrequent[t] != 0) {
      score += static_cast<double>(infrequent[t]) / static_cast<double>(t + 1);
    }
  }
  return score;
}

void CountFrequentSubsets(ScoreResult& result, const TessarAprioriDataProvider& provider,
                          const ItemSet& transaction, const FrequentItemsetList& itemsets,
                          std::vector<int64_t>& counts) {
  RunLog& log = result.log;
  const bool tracing = log.IsOpen();
  itemsets.ForEach([&](const uint32_t* items, size_t size, int32_t) {
    bool contained = true;
    for (size_t i = 0; i < size; ++i) {
      const uint32_t value = provider.GetItemValue(static_cast<int32_t>(items[i]));
      if (tracing) log.Printf("Current Literal: %d,", static_cast<int>(value));
      if (!transaction.Contains(value)) {
        contained = false;
        break;
      }
    }
    if (contained) {
      --counts[size - 1];
      if (tracing) {
        log.Printf("\nFrequent Itemset Found.\nNumber of Combinations: \n");
        WriteCounts(log, counts);
        log.Printf("\n");
      }
    } else if (tracing) {
      log.Printf("\nFrequent Itemset Not Found.\n\n");
    }
  });
}

bool ScoreOtey(ScoreResult& result, TessarAprioriDataProvider& provider, double minimumFrequency,
               int32_t k, uint64_t miningBudget) {
  const TessarAprioriDataProvider::MatrixView& view = provider.GetMatrixView();
  const int32_t m = static_cast<int32_t>(view.columns);
  AprioriMiner miner(result.progress, miningBudget);
  miner.SetInterruption(result.interruption);
  const int32_t n = static_cast<int32_t>(view.rows);
  if (k >= n) return false;

  result.recordCount = n;
  result.attributeCount = m;
  result.AllocateArrays(n);

  miner.Run(minimumFrequency, 0.0, provider);
  const FrequentItemsetList& itemsets = provider.GetFrequentItemsets();
  provider.Rewind();

  RunLog& log = result.log;
  if (result.logEnabled) {
    log.Open("fimOtey ");
    itemset_scoring::WriteItemsetDump(log, provider, itemsets);
  }

  const std::vector<int64_t> subsetCounts = OteySubsetCounts(m);
  if (log.IsOpen()) {
    log.Printf("Initial Number of Combinations:\n");
    WriteCounts(log, subsetCounts);
    log.Printf("\n");
  }

  // One working list for every record, refilled from the initial counts.
  // Without a trace only the contained itemsets are visited; the counts
  // need no order.
  std::vector<int64_t> working;
  working.reserve(subsetCounts.size());
  ContainedItemsets contained(*miner.GetTrie());
  std::vector<int64_t> containedBySize;
  std::vector<uint32_t> codes;
  ItemSet transaction;
  double* scores = result.scores.data();
  for (int32_t r = 0; provider.NextTransaction(transaction) != 0; ++r) {
    working.assign(subsetCounts.begin(), subsetCounts.end());
    if (log.IsOpen()) {
      itemset_scoring::WriteTransactionLine(log, transaction);
      CountFrequentSubsets(result, provider, transaction, itemsets, working);
    } else {
      provider.RecodeTransaction(transaction, codes);
      containedBySize.assign(working.size(), 0);
      contained.CountBySize(codes.data(), codes.size(), containedBySize.data());
      for (size_t t = 0; t < working.size(); ++t) working[t] -= containedBySize[t];
    }
    scores[r] = OteyScore(working);
    if (log.IsOpen()) log.Printf("\n");
  }

  FlagMostExtreme(scores, static_cast<size_t>(n), k, ScoreDirection::kHigherIsOutlying,
                  result.flags.data());
  if (log.IsOpen()) {
    itemset_scoring::WriteScoreTable(log, scores, result.flags.data(), n);
    log.Close();
  }
  return true;
}
