// One checked mining run per FIMI file and threshold, kept for the whole
// process: the tallies and candidate counts that the benchmarks report and
// check their timed runs against. The run goes through the module's own
// miner; it counts only once it matches the known result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/transaction_list_provider.h"

namespace bench {

struct MiningReference {
  MiningTally tally;
  std::vector<uint64_t> candidates;  // by size, from 2 on
  uint64_t candidateTotal = 0;
  std::string error;  // why the run does not match the known result; empty when it does
};

const MiningReference& ReferenceRun(const std::string& file, uint32_t threshold);

}  // namespace bench
