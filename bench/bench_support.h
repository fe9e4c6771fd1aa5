// What every benchmark executable shares: the tiers that keep the default
// run short, the registration hook, the known results checked before any
// figure is reported, and small helpers for counters and console noise.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Quick runs by default; --full adds the configurations that take minutes,
// --slowest also those that take hours with today's code.
enum class Tier { kQuick, kFull, kSlowest };
void SetTier(Tier tier);
bool TierEnabled(Tier tier);
const char* TierName(Tier tier);

// Defined once per executable; called by the shared main after the tier
// flags are read, so that only the enabled configurations are registered.
void RegisterBenchmarks();

// Known results of mining (frequent = support >= t, sizes >= 1).
struct MiningAnchor {
  const char* file;
  uint32_t threshold;
  uint64_t itemsets;
  uint64_t sumSquaredSupports;  // 0: not known
  Tier tier;
};
const std::vector<MiningAnchor>& MiningAnchors();
const MiningAnchor* FindMiningAnchor(const std::string& file, uint32_t threshold);

// A minimum support fraction that gives exactly the threshold t for n
// transactions: trunc(n * f) = t. (t / n itself can fall just short.)
double FractionForThreshold(uint32_t threshold, uint64_t transactions);

// The allocation requests made so far through the module allocator (every
// allocation of a benchmark executable goes through it).
uint64_t AllocationRequests();

// A stream that discards what is written to it (the miner's progress).
std::FILE* NullStream();

// Sends the process's standard output to /dev/null while it lives, for
// code that prints to stdout itself; benchmark's own reporting comes after.
class StdoutSilenced {
 public:
  StdoutSilenced();
  ~StdoutSilenced();
  StdoutSilenced(const StdoutSilenced&) = delete;
  StdoutSilenced& operator=(const StdoutSilenced&) = delete;

 private:
  int saved_ = -1;
};

// Sets options.threads where the tree's detector options have it (a tree
// measured by tools/bench --against may be older): SetThreads(options, t, 0).
template <class Options>
auto SetThreads(Options& options, int threads, int) -> decltype(options.threads = threads, void()) {
  options.threads = threads;
}
template <class Options>
void SetThreads(Options&, int, long) {}

// The thread counts the thread benchmarks compare: 1, 2 and T = min(4,
// cores), the count the targets name.
std::vector<int> ThreadCounts();

// Counters: a per-iteration average, and a time per unit of work (the
// value is the work of one iteration; shown as seconds per unit).
inline benchmark::Counter PerIteration(double value) {
  return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
}
inline benchmark::Counter TimePerUnit(double unitsPerIteration) {
  return benchmark::Counter(unitsPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}
inline benchmark::Counter Constant(double value) { return benchmark::Counter(value); }

}  // namespace bench
