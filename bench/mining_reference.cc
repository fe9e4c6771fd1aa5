/*
 * Mines a file at one threshold on the first request, compares the tally with the anchor for that
 * pair, and answers later requests from a static map, mismatch text included.
 */
#include "bench/mining_reference.h"

#include <map>
#include <utility>

#include "bench/bench_data.h"
#include "bench/bench_support.h"
#include "itemsets/mining/apriori_miner.h"

namespace bench {

const MiningReference& ReferenceRun(const std::string& file, uint32_t threshold) {
  // Map nodes stay in place, so references handed out earlier remain valid as other pairs are
  // added.
  static std::map<std::pair<std::string, uint32_t>, MiningReference> runs;
  auto found = runs.find({file, threshold});
  if (found != runs.end()) return found->second;
  MiningReference& reference = runs[{file, threshold}];
  const TransactionTable& table = FimiTable(file);
  {
    TransactionListProvider provider(table, /*keepItemsets=*/true);
    AprioriMiner miner(nullptr);
    miner.Run(FractionForThreshold(threshold, table.Count()), 0.0, provider);
    reference.tally = provider.Tally();
    reference.candidates = provider.CandidateCounts();
  }
  for (uint64_t c : reference.candidates) reference.candidateTotal += c;
  const MiningAnchor* anchor = FindMiningAnchor(file, threshold);
  // With no anchor for the pair, error stays empty and callers accept the run unchecked.
  if (anchor != nullptr) {
    // The count is compared first; an anchor whose sum is 0 is held to the count alone.
    if (reference.tally.itemsets != anchor->itemsets) {
      reference.error = "itemsets " + std::to_string(reference.tally.itemsets) + ", expected " +
                        std::to_string(anchor->itemsets);
    } else if (anchor->sumSquaredSupports != 0 &&
               reference.tally.sumSquaredSupports != anchor->sumSquaredSupports) {
      reference.error = "sum of squared supports " +
                        std::to_string(reference.tally.sumSquaredSupports) + ", expected " +
                        std::to_string(anchor->sumSquaredSupports);
    }
  }
  return reference;
}

}  // namespace bench
