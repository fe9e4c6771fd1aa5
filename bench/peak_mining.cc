// One mining run for a peak-memory reading (tools/bench runs it under GNU
// time): loads a FIMI file, mines it at the threshold t through the
// in-memory provider (tallies only, no itemset kept), prints the count.
// t = 0 only loads the file: the reading the mining runs are compared with.
// The peak of reading the file itself is cleared before mining.
// Allocations go to malloc directly (no module allocator, no block headers).
//
// usage: korvath_bench_peak FILE T      (FILE as in bench/data, without .dat)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_support.h"
#include "bench/transaction_list_provider.h"
#include "itemsets/mining/apriori_miner.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE T\n", argv[0]);
    return 2;
  }
  const bench::TransactionTable& table = bench::FimiTable(argv[1]);
  const uint32_t threshold = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  // Forget the peak of reading the file (Linux resets the peak resident
  // size that GNU time reads), so the reading is the table plus the run.
  if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", reset);
    std::fclose(reset);
  }
  uint64_t itemsets = 0;
  if (threshold != 0) {
    bench::TransactionListProvider provider(table);
    AprioriMiner miner(nullptr);
    miner.Run(bench::FractionForThreshold(threshold, table.Count()), 0.0, provider);
    itemsets = provider.Tally().itemsets;
  }
  std::printf("%s t=%u: %llu transactions, %llu itemsets\n", argv[1], threshold,
              static_cast<unsigned long long>(table.Count()),
              static_cast<unsigned long long>(itemsets));
  return 0;
}
