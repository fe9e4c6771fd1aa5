// Mining alone: the Apriori miner over an in-memory provider, no host call,
// per FIMI file and support threshold. Before a figure counts, the run's
// itemset count (and, where known, the sum of squared supports) must match
// the known result; every timed run is checked again.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_data.h"
#include "bench/bench_support.h"
#include "bench/mining_reference.h"
#include "bench/transaction_list_provider.h"
#include "itemsets/mining/apriori_miner.h"

namespace bench {
namespace {

// The miner's thread count, where the measured tree's miner takes one (a
// tree from before the threads, measured by --against, mines on one).
template <class Miner>
auto SetMinerThreads(Miner& miner, int threads, int) -> decltype(miner.SetThreads(threads)) {
  return miner.SetThreads(threads);
}
template <class Miner>
void SetMinerThreads(Miner&, int, long) {}

void BM_Mine(benchmark::State& state, std::string file, uint32_t threshold, int threads) {
  const MiningReference& reference = ReferenceRun(file, threshold);
  if (!reference.error.empty()) {
    state.SkipWithError(("wrong mining result: " + reference.error).c_str());
    return;
  }
  const TransactionTable& table = FimiTable(file);
  const double fraction = FractionForThreshold(threshold, table.Count());
  const uint64_t allocationsBefore = AllocationRequests();
  for (auto _ : state) {
    TransactionListProvider provider(table);
    AprioriMiner miner(nullptr);
    SetMinerThreads(miner, threads, 0);
    miner.Run(fraction, 0.0, provider);
    if (provider.Tally().itemsets != reference.tally.itemsets) {
      state.SkipWithError("a timed run found a different number of itemsets");
      break;
    }
    benchmark::DoNotOptimize(provider.Tally().sumSquaredSupports);
  }
  const double itemsets = static_cast<double>(reference.tally.itemsets);
  state.counters["itemsets"] = Constant(itemsets);
  state.counters["candidates"] = Constant(static_cast<double>(reference.candidateTotal));
  const size_t sizes = reference.tally.perSize.size();
  state.counters["largest"] = Constant(static_cast<double>(sizes == 0 ? 0 : sizes - 1));
  state.counters["allocs"] =
      PerIteration(static_cast<double>(AllocationRequests() - allocationsBefore));
  state.counters["per_itemset"] = TimePerUnit(itemsets);
  state.counters["transactions"] = Constant(static_cast<double>(table.Count()));
}

}  // namespace

void RegisterBenchmarks() {
  for (const MiningAnchor& anchor : MiningAnchors()) {
    if (!TierEnabled(anchor.tier)) continue;
    const std::string name =
        std::string("BM_Mine/") + anchor.file + "/t:" + std::to_string(anchor.threshold);
    benchmark::RegisterBenchmark(name.c_str(), BM_Mine, std::string(anchor.file), anchor.threshold,
                                 1)
        ->Unit(benchmark::kMillisecond);
    // The dense files also on worker threads (the depth-first growth).
    if (anchor.file != std::string("mushroom") && anchor.file != std::string("chess")) continue;
    for (int threads : {2, 4}) {
      benchmark::RegisterBenchmark((name + "/threads:" + std::to_string(threads)).c_str(), BM_Mine,
                                   std::string(anchor.file), anchor.threshold, threads)
          ->Unit(benchmark::kMillisecond);
    }
  }
  if (TierEnabled(Tier::kFull)) {
    // One item value of 2 * 10^8 (support 1): item tables sized by the
    // largest value cost gigabytes here, a compact map costs nothing.
    benchmark::RegisterBenchmark("BM_Mine/mushroom@200000000/t:1625", BM_Mine,
                                 std::string("mushroom@200000000"), 1625u, 1)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
