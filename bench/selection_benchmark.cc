// Choosing k outliers by score: the literal k passes of N steps against one
// sort (or a partial one) that yields the same flags. Those flags are checked
// against the passes' (lowest and highest, on scores with ties, NaN and
// both zeros) before a figure counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_support.h"
#include "reference/reference_selection.h"
#include "reference/selection_by_sorting.h"

namespace bench {
namespace {

using Select = void (*)(const double*, size_t, int64_t, ScoreDirection, int32_t*);

void BM_Selection(benchmark::State& state, Select select) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const int64_t k = state.range(1);
  const std::vector<double> scores = AwkwardScores(n, 11);
  std::vector<int32_t> flags(n, 0);
  if (select != reference::FlagByPasses) {
    for (ScoreDirection direction :
         {ScoreDirection::kLowerIsOutlying, ScoreDirection::kHigherIsOutlying}) {
      std::vector<int32_t> literal(n, 0);
      std::fill(flags.begin(), flags.end(), 0);
      reference::FlagByPasses(scores.data(), n, k, direction, literal.data());
      select(scores.data(), n, k, direction, flags.data());
      if (flags != literal) {
        state.SkipWithError("these flags differ from the k passes'");
        return;
      }
    }
  }
  for (auto _ : state) {
    std::fill(flags.begin(), flags.end(), 0);
    select(scores.data(), n, k, ScoreDirection::kLowerIsOutlying, flags.data());
    benchmark::DoNotOptimize(flags.data());
  }
  state.counters["steps_kN"] = Constant(static_cast<double>(n) * static_cast<double>(k));
}

}  // namespace

void RegisterBenchmarks() {
  std::vector<int64_t> ks = {10, 100, 1000};
  if (TierEnabled(Tier::kFull)) ks.push_back(10000);
  for (const auto& [name, select] :
       {std::pair<const char*, Select>{"BM_SelectByPasses", reference::FlagByPasses},
        std::pair<const char*, Select>{"BM_SelectBySorting", reference::FlagBySorting},
        std::pair<const char*, Select>{"BM_SelectByPartialSort", reference::FlagByPartialSort}}) {
    auto* family = benchmark::RegisterBenchmark(name, BM_Selection, select);
    family->ArgNames({"N", "k"})->Unit(benchmark::kMillisecond);
    for (int64_t k : ks) family->Args({1000000, k});
  }
}

}  // namespace bench
