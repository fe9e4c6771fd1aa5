// Choosing k outliers by score: the literal k passes of N steps against one
// sort (or a partial one) that yields the same flags. Those flags are checked
// against the passes' (lowest and highest, on scores with ties, NaN and
// both zeros) before a figure counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_support.h"
#include "bench/selection_baselines.h"

namespace bench {
namespace {

using Select = void (*)(const double*, int32_t*, uint32_t, uint32_t, Extreme);

void BM_Selection(benchmark::State& state, Select select) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const uint32_t k = static_cast<uint32_t>(state.range(1));
  const std::vector<double> scores = AwkwardScores(n, 11);
  std::vector<int32_t> flags(n, 0);
  if (select != SelectByPasses) {
    for (Extreme extreme : {Extreme::kLowest, Extreme::kHighest}) {
      std::vector<int32_t> literal(n, 0);
      std::fill(flags.begin(), flags.end(), 0);
      SelectByPasses(scores.data(), literal.data(), n, k, extreme);
      SelectBySorting(scores.data(), flags.data(), n, k, extreme);
      if (flags != literal) {
        state.SkipWithError("these flags differ from the k passes'");
        return;
      }
    }
  }
  for (auto _ : state) {
    std::fill(flags.begin(), flags.end(), 0);
    select(scores.data(), flags.data(), n, k, Extreme::kLowest);
    benchmark::DoNotOptimize(flags.data());
  }
  state.counters["steps_kN"] = Constant(static_cast<double>(n) * k);
}

}  // namespace

void RegisterBenchmarks() {
  std::vector<int64_t> ks = {10, 100, 1000};
  if (TierEnabled(Tier::kFull)) ks.push_back(10000);
  for (const auto& [name, select] :
       {std::pair<const char*, Select>{"BM_SelectByPasses", SelectByPasses},
        std::pair<const char*, Select>{"BM_SelectBySorting", SelectBySorting},
        std::pair<const char*, Select>{"BM_SelectByPartialSort", SelectByPartialSort}}) {
    auto* family = benchmark::RegisterBenchmark(name, BM_Selection, select);
    family->ArgNames({"N", "k"})->Unit(benchmark::kMillisecond);
    for (int64_t k : ks) family->Args({1000000, k});
  }
}

}  // namespace bench
