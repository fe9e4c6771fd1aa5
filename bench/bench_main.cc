// The main of every benchmark executable: reads the tier flags (--full,
// --slowest), registers the enabled configurations, runs them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"

// Takes the tier flags out of the command line and leaves the rest, program name included, to the
// benchmark library, which must not see flags it would reject; the tier is set before registration
// because registration consults it.
int main(int argc, char** argv) {
  std::vector<char*> rest;
  bench::Tier tier = bench::Tier::kQuick;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      // Raises the tier from quick only, so --full after --slowest does not lower it.
      if (tier == bench::Tier::kQuick) tier = bench::Tier::kFull;
    } else if (std::strcmp(argv[i], "--slowest") == 0) {
      tier = bench::Tier::kSlowest;
    } else {
      rest.push_back(argv[i]);
    }
  }
  bench::SetTier(tier);
  int restCount = static_cast<int>(rest.size());
  // Ends the array with a null as argv does; the count above leaves it out.
  rest.push_back(nullptr);
  bench::RegisterBenchmarks();
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::AddCustomContext("korvath_tier", bench::TierName(tier));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
