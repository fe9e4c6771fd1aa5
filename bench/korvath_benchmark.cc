// Whole Korvath calls through the standalone host, per algorithm, FIMI file
// and threshold: reading the inputs, mining, scoring, selecting and
// building the outputs, as a MEX host sees it. Also the module's outlier
// selection on its own.
//
// Checked before a figure counts: the call succeeds, leaves no live block
// and writes no slot past nlhs; exactly k flags are set; and the scores add
// up to what the mined itemsets imply (the itemsets and supports come from
// the checked mining reference):
//   FPOF: sum over records of the score = sum of squared supports / (N |F|)
//   Otey: sum over records of the score = N sum_t C(M, t) / t
//                                         - sum over itemsets of support / size
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_support.h"
#include "bench/mining_reference.h"
#include "host/standalone/standalone_host.h"
#include "reference/reference_selection.h"
// The tree before the cores and doors (tools/bench --against an older
// commit) has the gateway and the selection under their old names.
#if __has_include("mex/korvath_gateway.h")
#include "mex/korvath_gateway.h"
#else
#include "itemsets/gateway/korvath_gateway.h"
#endif
// Whole calls of the core detectors, which take a thread count; the tree
// before the cores had none.
#if __has_include("itemsets/scoring/korvath_detectors.h")
#include "itemsets/scoring/korvath_detectors.h"
#define KORVATH_BENCH_HAVE_DETECTORS 1
#else
#define KORVATH_BENCH_HAVE_DETECTORS 0
#endif
#if __has_include("core/flag_most_extreme.h")
#include "core/flag_most_extreme.h"
#define KORVATH_BENCH_FLAG_MOST_EXTREME 1
#else
#include "itemsets/scoring/outlier_selection.h"
#define KORVATH_BENCH_FLAG_MOST_EXTREME 0
#endif

namespace bench {
namespace {

constexpr uint32_t kOutliers = 10;

const standalone::Array& FimiMatrix(const std::string& file) {
  static std::map<std::string, std::unique_ptr<standalone::Array>> built;
  std::unique_ptr<standalone::Array>& slot = built[file];
  if (!slot) {
    const TransactionTable& table = FimiTable(file);
    const std::vector<double> entries = PaddedMatrix(table);
    slot = std::make_unique<standalone::Array>(
        mxCreateNumericMatrix_730(table.Count(), table.longest, mxDOUBLE_CLASS, mxREAL));
    std::copy(entries.begin(), entries.end(), static_cast<double*>(mxGetData(slot->get())));
  }
  return *slot;
}

double ExpectedScoreSum(int algorithm, const MiningReference& reference, double n, double m) {
  const MiningTally& tally = reference.tally;
  if (algorithm == 1) {
    return static_cast<double>(tally.sumSquaredSupports) /
           (n * static_cast<double>(tally.itemsets));
  }
  double perRecord = 0.0;
  double binomial = 1.0;
  for (int t = 1; t <= static_cast<int>(m); ++t) {
    binomial = binomial * (m - t + 1) / t;
    perRecord += binomial / t;
  }
  return n * perRecord - tally.sumSupportOverSize;
}

// Why the call's outputs are wrong; empty when they pass.
std::string CheckCall(const standalone::CallResult& call, int algorithm,
                      const MiningReference& reference, size_t n, size_t m) {
  if (call.failed) return "the call failed: " + call.errorMessage;
  if (call.leakedBlocks != 0) return "the call left live blocks";
  if (call.outputOverrun) return "the call wrote past its output slots";
  if (call.outputs.size() != 3 || !call.outputs[0] || !call.outputs[2]) return "outputs missing";
  const std::vector<double> flags = call.outputs[0].Values();
  const std::vector<double> scores = call.outputs[2].Values();
  if (flags.size() != n || scores.size() != n) return "outputs of the wrong size";
  double flagged = 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    flagged += flags[i];
    sum += scores[i];
  }
  if (flagged != kOutliers) return "flag count " + std::to_string(flagged);
  const double expected =
      ExpectedScoreSum(algorithm, reference, static_cast<double>(n), static_cast<double>(m));
  if (!(std::fabs(sum - expected) <= 1e-9 * std::fabs(expected))) {
    return "score sum " + std::to_string(sum) + ", expected " + std::to_string(expected);
  }
  return std::string();
}

void BM_KorvathCall(benchmark::State& state, int algorithm, std::string file, uint32_t threshold) {
  const MiningReference& reference = ReferenceRun(file, threshold);
  if (!reference.error.empty()) {
    state.SkipWithError(("wrong mining result: " + reference.error).c_str());
    return;
  }
  const TransactionTable& table = FimiTable(file);
  if (algorithm == 2 && table.longest > 66) {
    // Otey's subset counts C(M, t) leave 64 bits beyond 66 columns: refused.
    state.SkipWithError(
        ("not run: Otey takes at most 66 columns, this matrix has " + std::to_string(table.longest))
            .c_str());
    return;
  }
  const standalone::Array& data = FimiMatrix(file);
  const standalone::Array support =
      standalone::Scalar(FractionForThreshold(threshold, table.Count()));
  const standalone::Array k = standalone::Scalar(kOutliers);
  const standalone::Array method = standalone::Scalar(algorithm);
  const standalone::Array logOff = standalone::Scalar(0);

  uint64_t allocations = 0;
  double moduleMilliseconds = 0.0;
  {
    StdoutSilenced quiet;  // the miner's progress lines
    for (auto _ : state) {
      standalone::CallResult call = standalone::Call(
          KorvathGateway, 3, {data.get(), support.get(), k.get(), method.get(), logOff.get()});
      state.PauseTiming();
      const std::string problem =
          CheckCall(call, algorithm, reference, table.Count(), table.longest);
      if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        state.ResumeTiming();
        break;
      }
      allocations += call.allocations;
      moduleMilliseconds += call.outputs[1].Scalar();
      state.ResumeTiming();
    }
  }
  const double itemsets = static_cast<double>(reference.tally.itemsets);
  const double records = static_cast<double>(table.Count());
  state.counters["itemsets"] = Constant(itemsets);
  state.counters["allocs"] = PerIteration(static_cast<double>(allocations));
  state.counters["module_ms"] = PerIteration(moduleMilliseconds);
  // N |F|: the containment tests of a scorer that tries every itemset on
  // every record; the sum of supports: the itemsets the records contain.
  state.counters["N_x_F"] = Constant(records * itemsets);
  state.counters["contained"] = Constant(static_cast<double>(reference.tally.sumSupports));
  state.counters["per_contained"] = TimePerUnit(static_cast<double>(reference.tally.sumSupports));
}

#if KORVATH_BENCH_HAVE_DETECTORS

// FILE repeated `repeat` times, transaction after transaction.
const TransactionTable& RepeatedTable(const std::string& file, uint32_t repeat) {
  static std::map<std::pair<std::string, uint32_t>, std::unique_ptr<TransactionTable>> built;
  std::unique_ptr<TransactionTable>& slot = built[{file, repeat}];
  if (!slot) {
    const TransactionTable& once = FimiTable(file);
    slot = std::make_unique<TransactionTable>();
    slot->name = once.name + " x" + std::to_string(repeat);
    slot->longest = once.longest;
    slot->offsets.push_back(0);
    for (uint32_t r = 0; r < repeat; ++r) {
      for (size_t t = 0; t < once.Count(); ++t) {
        slot->items.insert(slot->items.end(), once.Begin(t), once.Begin(t) + once.Length(t));
        slot->offsets.push_back(slot->items.size());
      }
    }
  }
  return *slot;
}

const std::vector<double>& RepeatedMatrix(const std::string& file, uint32_t repeat) {
  static std::map<std::pair<std::string, uint32_t>, std::vector<double>> built;
  std::vector<double>& slot = built[{file, repeat}];
  if (slot.empty()) slot = PaddedMatrix(RepeatedTable(file, repeat));
  return slot;
}

// A whole FPOF or Otey call of the core detector on FILE repeated `repeat`
// times at the threshold repeat x t (the itemsets of FILE at t), on
// `threads` threads. Checked before it counts: k flags, the score sum the
// itemsets imply (repeat times that of FILE), and on more than one thread
// the flags and score bits of one thread.
void BM_KorvathDetection(benchmark::State& state, int algorithm, std::string file,
                         uint32_t threshold, uint32_t repeat, int threads) {
  const MiningReference& reference = ReferenceRun(file, threshold);
  if (!reference.error.empty()) {
    state.SkipWithError(("wrong mining result: " + reference.error).c_str());
    return;
  }
  const TransactionTable& table = RepeatedTable(file, repeat);
  const std::vector<double>& matrix = RepeatedMatrix(file, repeat);
  TableView view;
  view.values = matrix.data();
  view.rows = static_cast<uint32_t>(table.Count());
  view.columns = static_cast<uint32_t>(table.longest);
  DetectorOptions options;
  options.k = kOutliers;
  options.minimumSupport = FractionForThreshold(threshold * repeat, table.Count());
  SetThreads(options, threads, 0);
  const Detector detect = algorithm == 1 ? static_cast<Detector>(DetectFpof)
                                         : static_cast<Detector>(DetectOtey);

  // The one-thread result, kept for the runs on more threads.
  static std::map<std::string, DetectionResult> single;
  const std::string key = std::to_string(algorithm) + "/" + file + "/" +
                          std::to_string(threshold) + "/" + std::to_string(repeat);
  bool checked = false;
  for (auto _ : state) {
    DetectionResult result = detect(view, options);
    state.PauseTiming();
    std::string problem;
    if (result.Refused()) problem = "refused: " + result.refusal.message;
    if (problem.empty() && !checked) {
      double flagged = 0.0;
      double sum = 0.0;
      for (size_t i = 0; i < result.flags.size(); ++i) {
        flagged += result.flags[i];
        sum += result.scores[i];
      }
      const double expected =
          repeat * ExpectedScoreSum(algorithm, reference, static_cast<double>(table.Count()) / repeat,
                                    static_cast<double>(table.longest));
      if (flagged != kOutliers) {
        problem = "flag count " + std::to_string(flagged);
      } else if (!(std::fabs(sum - expected) <= 1e-9 * std::fabs(expected))) {
        problem = "score sum " + std::to_string(sum) + ", expected " + std::to_string(expected);
      } else if (threads == 1) {
        single[key] = result;
      } else {
        if (single.find(key) == single.end()) {
          DetectorOptions one = options;
          SetThreads(one, 1, 0);
          single[key] = detect(view, one);
        }
        const DetectionResult& one = single[key];
        if (one.flags != result.flags || one.scores.size() != result.scores.size() ||
            std::memcmp(one.scores.data(), result.scores.data(),
                        result.scores.size() * sizeof(double)) != 0) {
          problem = "flags or score bits differ from one thread's";
        }
      }
      checked = true;
    }
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      state.ResumeTiming();
      break;
    }
    state.ResumeTiming();
  }
  state.counters["itemsets"] = Constant(static_cast<double>(reference.tally.itemsets));
  state.counters["records"] = Constant(static_cast<double>(table.Count()));
  state.counters["contained"] =
      Constant(static_cast<double>(reference.tally.sumSupports) * repeat);
  state.counters["per_contained"] =
      TimePerUnit(static_cast<double>(reference.tally.sumSupports) * repeat);
}

#endif  // KORVATH_BENCH_HAVE_DETECTORS

// The module's selection of FPOF's lowest scores.
void FlagLowest(const double* scores, uint32_t n, uint32_t k, int32_t* flags) {
#if KORVATH_BENCH_FLAG_MOST_EXTREME
  FlagMostExtreme(scores, n, k, ScoreDirection::kLowerIsOutlying, flags);
#else
  itemset_scoring::FlagLowestScores(scores, flags, static_cast<int32_t>(n),
                                    static_cast<int32_t>(k));
#endif
}

// The module's own selection (FPOF's lowest scores), checked against the
// literal passes first.
void BM_KorvathSelection(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const uint32_t k = static_cast<uint32_t>(state.range(1));
  const std::vector<double> scores = AwkwardScores(n, 7);
  std::vector<int32_t> flags(n, 0);
  std::vector<int32_t> expected(n, 0);
  reference::FlagByPasses(scores.data(), n, k, ScoreDirection::kLowerIsOutlying, expected.data());
  FlagLowest(scores.data(), n, k, flags.data());
  if (flags != expected) {
    state.SkipWithError("the module's selection differs from the k passes'");
    return;
  }
  for (auto _ : state) {
    std::fill(flags.begin(), flags.end(), 0);
    FlagLowest(scores.data(), n, k, flags.data());
    benchmark::DoNotOptimize(flags.data());
  }
  state.counters["steps_kN"] = Constant(static_cast<double>(n) * k);
}

struct CallConfig {
  const char* file;
  uint32_t threshold;
  Tier tier;
};

}  // namespace

void RegisterBenchmarks() {
  // Scoring today tries every itemset on every record (N |F| tests): the
  // larger configurations take minutes to hours.
  const CallConfig configs[] = {
      {"mushroom", 1625, Tier::kQuick},   {"chess", 1918, Tier::kFull},
      {"mushroom", 813, Tier::kFull},     {"retail", 9, Tier::kSlowest},
      {"T10I4D100K", 10, Tier::kSlowest}, {"mushroom", 407, Tier::kSlowest},
  };
  for (int algorithm = 1; algorithm <= 2; ++algorithm) {
    for (const CallConfig& config : configs) {
      if (!TierEnabled(config.tier)) continue;
      const std::string name = std::string("BM_KorvathCall/") + (algorithm == 1 ? "FPOF" : "Otey") +
                               "/" + config.file + "/t:" + std::to_string(config.threshold);
      benchmark::RegisterBenchmark(name.c_str(), BM_KorvathCall, algorithm,
                                   std::string(config.file), config.threshold)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
#if KORVATH_BENCH_HAVE_DETECTORS
  // The core detectors' whole calls: the dense files at every threshold,
  // on 1, 2 and min(4, cores) threads at mushroom t = 407; and mushroom
  // repeated 4 and 16 times at t = 1625 x the repeat (support 0.2).
  const CallConfig dense[] = {{"mushroom", 1625, Tier::kQuick},
                              {"mushroom", 813, Tier::kQuick},
                              {"mushroom", 407, Tier::kQuick},
                              {"chess", 1918, Tier::kQuick}};
  for (int algorithm = 1; algorithm <= 2; ++algorithm) {
    const std::string title = algorithm == 1 ? "FPOF" : "Otey";
    for (const CallConfig& config : dense) {
      if (!TierEnabled(config.tier)) continue;
      const bool threaded = std::string(config.file) == "mushroom" && config.threshold == 407;
      for (const int threads : threaded ? ThreadCounts() : std::vector<int>{1}) {
        const std::string name = "BM_KorvathDetection/" + title + "/" + config.file + "/t:" +
                                 std::to_string(config.threshold) +
                                 "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), BM_KorvathDetection, algorithm,
                                     std::string(config.file), config.threshold, 1u, threads)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
      }
    }
    for (const uint32_t repeat : {1u, 4u, 16u}) {
      const std::string name = "BM_KorvathGrowth/" + title + "/mushroom/s:0.2/x:" +
                               std::to_string(repeat);
      benchmark::RegisterBenchmark(name.c_str(), BM_KorvathDetection, algorithm,
                                   std::string("mushroom"), 1625u, repeat, 1)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
#endif
  benchmark::RegisterBenchmark("BM_KorvathSelection", BM_KorvathSelection)
      ->ArgNames({"N", "k"})
      ->Args({1000000, 10})
      ->Args({1000000, 100})
      ->Args({1000000, 1000})
      ->Unit(benchmark::kMillisecond);
  if (TierEnabled(Tier::kFull)) {
    benchmark::RegisterBenchmark("BM_KorvathSelection", BM_KorvathSelection)
        ->ArgNames({"N", "k"})
        ->Args({1000000, 10000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace bench
