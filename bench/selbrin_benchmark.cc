// Whole Selbrin calls through the standalone host, per algorithm, on the
// generated Zipf tables and the categorical CSVs, and the baselines they
// are measured against: one plain pass over a 10^6 x 20 matrix (the floor
// for AVF), and the plain hash-map-and-log greedy and local search.
//
// Checked before a figure counts: the call succeeds, leaves no live block,
// writes no slot past nlhs and flags exactly k records; AVF's scores equal
// a plain recomputation bit for bit and its flags those of the literal k
// passes over them; the greedy and local-search flags equal the plain
// versions'. The plain methods and the passes are those of reference/.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_support.h"
#include "host/standalone/standalone_host.h"
#include "reference/plain_baselines.h"
#include "reference/reference_selection.h"
// The core detector, which takes a thread count (the tree before the cores
// has none).
#if __has_include("entropy/selbrin_detectors.h")
#include "entropy/selbrin_detectors.h"
#define KORVATH_BENCH_HAVE_SELBRIN_DETECTORS 1
#else
#define KORVATH_BENCH_HAVE_SELBRIN_DETECTORS 0
#endif
#if KORVATH_BENCH_HAVE_SELBRIN
// The tree before the cores and doors (tools/bench --against an older
// commit) has the gateway beside the methods.
#if __has_include("mex/selbrin_gateway.h")
#include "mex/selbrin_gateway.h"
#else
#include "entropy/selbrin_gateway.h"
#endif
#endif

namespace bench {
namespace {

enum Algorithm { kLocalSearch = 1, kGreedy = 2, kAvf = 3 };

const char* AlgorithmName(int algorithm) {
  return algorithm == kLocalSearch ? "LocalSearch" : algorithm == kGreedy ? "Greedy" : "AVF";
}

// A table named "csv:NAME" or "zipf:N:M".
struct TableSpec {
  std::string csv;  // empty for a generated table
  uint32_t rows = 0;
  uint32_t columns = 0;

  std::string Name() const {
    return csv.empty() ? "zipf/N:" + std::to_string(rows) + "/M:" + std::to_string(columns)
                       : "csv:" + csv;
  }
  const CategoricalTable& Table() const {
    return csv.empty() ? ZipfTable(rows, columns) : CsvTable(csv);
  }
};

using reference::PlainSearchResult;

std::vector<double> PlainAvfScores(const CategoricalTable& table) {
  return reference::PlainAvfScores(table.entries.data(), table.rows, table.columns);
}

PlainSearchResult PlainSearch(int algorithm, const CategoricalTable& table, uint32_t k) {
  return algorithm == kGreedy
             ? reference::PlainGreedy(table.entries.data(), table.rows, table.columns, k)
             : reference::PlainLocalSearch(table.entries.data(), table.rows, table.columns, k);
}

// The plain results per table and k, computed once.
const PlainSearchResult& PlainResult(int algorithm, const TableSpec& spec, uint32_t k) {
  static std::map<std::string, std::unique_ptr<PlainSearchResult>> results;
  std::unique_ptr<PlainSearchResult>& slot =
      results[std::to_string(algorithm) + "/" + spec.Name() + "/" + std::to_string(k)];
  if (!slot) {
    slot = std::make_unique<PlainSearchResult>(PlainSearch(algorithm, spec.Table(), k));
  }
  return *slot;
}

void BM_PlainEntropySearch(benchmark::State& state, int algorithm, TableSpec spec, uint32_t k) {
  const CategoricalTable& table = spec.Table();
  const PlainSearchResult& reference = PlainResult(algorithm, spec, k);
  const uint64_t allocationsBefore = AllocationRequests();
  for (auto _ : state) {
    PlainSearchResult result = PlainSearch(algorithm, table, k);
    benchmark::DoNotOptimize(result.flags.data());
  }
  state.counters["allocs"] =
      PerIteration(static_cast<double>(AllocationRequests() - allocationsBefore));
  state.counters["evaluated"] = Constant(static_cast<double>(reference.evaluated));
  state.counters["per_eval_attr"] =
      TimePerUnit(static_cast<double>(reference.evaluated) * table.columns);
  if (algorithm == kLocalSearch) state.counters["passes"] = Constant(reference.passes);
}

void BM_PlainAvf(benchmark::State& state, TableSpec spec) {
  const CategoricalTable& table = spec.Table();
  for (auto _ : state) {
    std::vector<double> scores = PlainAvfScores(table);
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(table.entries.size() * sizeof(double)));
}

// entries[begin] + ... + entries[end - 1] in four accumulators.
double FourAccumulatorSum(const double* entries, size_t begin, size_t end) {
  double partial[4] = {0.0, 0.0, 0.0, 0.0};
  size_t i = begin;
  for (; i + 4 <= end; i += 4) {
    partial[0] += entries[i];
    partial[1] += entries[i + 1];
    partial[2] += entries[i + 2];
    partial[3] += entries[i + 3];
  }
  for (; i < end; ++i) partial[0] += entries[i];
  return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

// The floor: every entry of the matrix read once, column by column, added
// into one accumulator (each add waits for the one before) or into four
// (what memory delivers to one core).
void BM_ScanFloor(benchmark::State& state) {
  const TableSpec spec{"", static_cast<uint32_t>(state.range(0)),
                       static_cast<uint32_t>(state.range(1))};
  const CategoricalTable& table = spec.Table();
  const bool four = state.range(2) == 4;
  const double* entries = table.entries.data();
  const size_t size = table.entries.size();
  for (auto _ : state) {
    double sum = 0.0;
    if (four) {
      sum = FourAccumulatorSum(entries, 0, size);
    } else {
      for (size_t i = 0; i < size; ++i) sum += entries[i];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(table.entries.size() * sizeof(double)));
  state.counters["per_entry"] = TimePerUnit(static_cast<double>(table.entries.size()));
}

// The same four-accumulator pass on `threads` threads, each over its share
// of the matrix: what memory delivers to that many cores, the ceiling of
// AVF's threads.
void BM_ScanFloorThreads(benchmark::State& state, int threads) {
  const CategoricalTable& table = TableSpec{"", 1000000, 20}.Table();
  const double* entries = table.entries.data();
  const size_t size = table.entries.size();
  std::vector<double> sums(static_cast<size_t>(threads));
  for (auto _ : state) {
    const auto share = [&](int part) {
      sums[part] = FourAccumulatorSum(entries, size * part / threads, size * (part + 1) / threads);
    };
    std::vector<std::thread> started;
    for (int part = 1; part < threads; ++part) started.emplace_back(share, part);
    share(0);
    for (std::thread& thread : started) thread.join();
    benchmark::DoNotOptimize(sums.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(size * sizeof(double)));
}

#if KORVATH_BENCH_HAVE_SELBRIN_DETECTORS

// A whole AVF detection of the core (no host) on `threads` threads, checked
// once: scores bit for bit those of a plain recomputation, flags those of
// the literal k passes over them.
void BM_AvfDetection(benchmark::State& state, TableSpec spec, uint32_t k, int threads) {
  const CategoricalTable& table = spec.Table();
  TableView view;
  view.values = table.entries.data();
  view.rows = table.rows;
  view.columns = table.columns;
  DetectorOptions options;
  options.k = k;
  SetThreads(options, threads, 0);
  bool checked = false;
  for (auto _ : state) {
    DetectionResult result = DetectAvf(view, options);
    if (checked) continue;
    state.PauseTiming();
    const std::vector<double> expected = PlainAvfScores(table);
    std::vector<int32_t> expectedFlags(table.rows, 0);
    reference::FlagByPasses(expected.data(), table.rows, k, ScoreDirection::kLowerIsOutlying,
                            expectedFlags.data());
    const char* problem = nullptr;
    if (result.Refused()) {
      problem = "refused";
    } else if (result.scores.size() != expected.size() ||
               std::memcmp(result.scores.data(), expected.data(),
                           expected.size() * sizeof(double)) != 0) {
      problem = "scores differ from the plain computation";
    } else if (result.flags != expectedFlags) {
      problem = "flags differ from the k passes'";
    }
    checked = true;
    state.ResumeTiming();
    if (problem != nullptr) {
      state.SkipWithError(problem);
      break;
    }
  }
  state.counters["per_entry"] = TimePerUnit(static_cast<double>(table.entries.size()));
}

#endif  // KORVATH_BENCH_HAVE_SELBRIN_DETECTORS

#if KORVATH_BENCH_HAVE_SELBRIN

const standalone::Array& TableMatrix(const TableSpec& spec) {
  static std::map<std::string, std::unique_ptr<standalone::Array>> built;
  std::unique_ptr<standalone::Array>& slot = built[spec.Name()];
  if (!slot) {
    const CategoricalTable& table = spec.Table();
    slot = std::make_unique<standalone::Array>(
        mxCreateNumericMatrix_730(table.rows, table.columns, mxDOUBLE_CLASS, mxREAL));
    std::copy(table.entries.begin(), table.entries.end(),
              static_cast<double*>(mxGetData(slot->get())));
  }
  return *slot;
}

// Why the call's outputs are wrong; empty when they pass.
std::string CheckCall(const standalone::CallResult& call, int algorithm, const TableSpec& spec,
                      uint32_t k) {
  if (call.failed) return "the call failed: " + call.errorMessage;
  if (call.leakedBlocks != 0) return "the call left live blocks";
  if (call.outputOverrun) return "the call wrote past its output slots";
  const size_t outputs = algorithm == kAvf ? 3 : 2;
  if (call.outputs.size() != outputs) return "wrong output count";
  for (const standalone::Array& output : call.outputs) {
    if (!output) return "an output is missing";
  }
  const CategoricalTable& table = spec.Table();
  const std::vector<double> flagValues = call.outputs[0].Values();
  if (flagValues.size() != table.rows) return "flags of the wrong size";
  std::vector<int32_t> flags(table.rows);
  uint32_t flagged = 0;
  for (uint32_t i = 0; i < table.rows; ++i) {
    flags[i] = static_cast<int32_t>(flagValues[i]);
    flagged += flags[i] == 1;
  }
  if (flagged != k) return "flag count " + std::to_string(flagged);
  if (algorithm == kAvf) {
    const std::vector<double> expected = PlainAvfScores(table);
    const std::vector<double> scores = call.outputs[2].Values();
    if (scores.size() != expected.size()) return "scores of the wrong size";
    for (size_t i = 0; i < scores.size(); ++i) {
      if (std::memcmp(&scores[i], &expected[i], sizeof(double)) != 0) {
        return "score " + std::to_string(i) + " differs from the plain computation";
      }
    }
    std::vector<int32_t> expectedFlags(table.rows, 0);
    reference::FlagByPasses(expected.data(), table.rows, k, ScoreDirection::kLowerIsOutlying,
                            expectedFlags.data());
    if (flags != expectedFlags) return "flags differ from the k passes'";
    return std::string();
  }
  if (flags != PlainResult(algorithm, spec, k).flags) {
    return "flags differ from the plain hash-map version";
  }
  return std::string();
}

void BM_SelbrinCall(benchmark::State& state, int algorithm, TableSpec spec, uint32_t k) {
  const CategoricalTable& table = spec.Table();
  const standalone::Array& data = TableMatrix(spec);
  const standalone::Array outliers = standalone::Scalar(k);
  const standalone::Array method = standalone::Scalar(algorithm);
  const standalone::Array logOff = standalone::Scalar(0);
  const int nlhs = algorithm == kAvf ? 3 : 2;

  uint64_t allocations = 0;
  double moduleMilliseconds = 0.0;
  bool checked = false;
  for (auto _ : state) {
    standalone::CallResult call = standalone::Call(
        SelbrinGateway, nlhs, {data.get(), outliers.get(), method.get(), logOff.get()});
    state.PauseTiming();
    // Every call is checked for the host's view; the full comparison once.
    std::string problem;
    if (!checked) {
      problem = CheckCall(call, algorithm, spec, k);
      checked = true;
    } else if (call.failed || call.leakedBlocks != 0 || call.outputOverrun) {
      problem = "a timed call failed or leaked";
    }
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      state.ResumeTiming();
      break;
    }
    allocations += call.allocations;
    moduleMilliseconds += call.outputs[1].Scalar();
    state.ResumeTiming();
  }
  state.counters["allocs"] = PerIteration(static_cast<double>(allocations));
  state.counters["module_ms"] = PerIteration(moduleMilliseconds);
  if (algorithm == kAvf) {
    state.counters["per_entry"] = TimePerUnit(static_cast<double>(table.entries.size()));
  } else {
    const PlainSearchResult& reference = PlainResult(algorithm, spec, k);
    state.counters["evaluated"] = Constant(static_cast<double>(reference.evaluated));
    state.counters["per_eval_attr"] =
        TimePerUnit(static_cast<double>(reference.evaluated) * table.columns);
    if (algorithm == kLocalSearch) state.counters["passes"] = Constant(reference.passes);
  }
}

#endif  // KORVATH_BENCH_HAVE_SELBRIN

struct SearchConfig {
  int algorithm;
  TableSpec spec;
  uint32_t k;
  Tier tier;
};

std::string ConfigName(const char* family, const SearchConfig& config) {
  return std::string(family) + "/" + AlgorithmName(config.algorithm) + "/" + config.spec.Name() +
         "/k:" + std::to_string(config.k);
}

}  // namespace

void RegisterBenchmarks() {
  const char* csvs[] = {"votes", "breast-cancer-wisconsin", "soybean"};
  std::vector<SearchConfig> configs;
  for (uint32_t rows : {1000u, 10000u, 100000u, 1000000u}) {
    configs.push_back({kAvf, {"", rows, 20}, 10, Tier::kQuick});
  }
  for (uint32_t columns : {5u, 50u})
    configs.push_back({kAvf, {"", 100000, columns}, 10, Tier::kQuick});
  // k passes of N steps: 10^10 steps at this size.
  configs.push_back({kAvf, {"", 1000000, 20}, 10000, Tier::kFull});
  for (int algorithm : {kGreedy, kLocalSearch}) {
    configs.push_back({algorithm, {"", 1000, 20}, 10, Tier::kQuick});
    configs.push_back({algorithm, {"", 10000, 20}, 10, Tier::kQuick});
    configs.push_back({algorithm, {"", 100000, 20}, 10, Tier::kFull});
  }
  configs.push_back({kGreedy, {"", 1000000, 20}, 10, Tier::kSlowest});
  for (const char* csv : csvs) {
    for (int algorithm : {kAvf, kGreedy, kLocalSearch}) {
      configs.push_back({algorithm, {csv, 0, 0}, 10, Tier::kQuick});
    }
  }

  for (const SearchConfig& config : configs) {
    if (!TierEnabled(config.tier)) continue;
    const bool slow = config.tier != Tier::kQuick;
#if KORVATH_BENCH_HAVE_SELBRIN
    auto* call =
        benchmark::RegisterBenchmark(ConfigName("BM_SelbrinCall", config).c_str(), BM_SelbrinCall,
                                     config.algorithm, config.spec, config.k);
    call->Unit(benchmark::kMillisecond);
    if (slow) call->Iterations(1);
#endif
    if (config.algorithm == kAvf) {
      if (config.k == 10) {
        benchmark::RegisterBenchmark(("BM_PlainAvf/" + config.spec.Name()).c_str(), BM_PlainAvf,
                                     config.spec)
            ->Unit(benchmark::kMillisecond);
      }
      continue;
    }
    auto* plain = benchmark::RegisterBenchmark(ConfigName("BM_PlainEntropySearch", config).c_str(),
                                               BM_PlainEntropySearch, config.algorithm, config.spec,
                                               config.k);
    plain->Unit(benchmark::kMillisecond);
    if (slow) plain->Iterations(1);
  }
#if KORVATH_BENCH_HAVE_SELBRIN_DETECTORS
  for (const int threads : ThreadCounts()) {
    benchmark::RegisterBenchmark(
        ("BM_AvfDetection/zipf/N:1000000/M:20/k:10/threads:" + std::to_string(threads)).c_str(),
        BM_AvfDetection, TableSpec{"", 1000000, 20}, 10u, threads)
        ->Unit(benchmark::kMillisecond);
  }
#endif
  benchmark::RegisterBenchmark("BM_ScanFloor", BM_ScanFloor)
      ->ArgNames({"N", "M", "accumulators"})
      ->Args({1000000, 20, 1})
      ->Args({1000000, 20, 4})
      ->Unit(benchmark::kMillisecond);
  for (const int threads : ThreadCounts()) {
    if (threads == 1) continue;
    benchmark::RegisterBenchmark(
        ("BM_ScanFloor/N:1000000/M:20/accumulators:4/threads:" + std::to_string(threads)).c_str(),
        BM_ScanFloorThreads, threads)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
