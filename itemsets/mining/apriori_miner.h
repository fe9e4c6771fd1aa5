// AprioriMiner: level-wise Apriori over an ItemsetTrie. Reads transactions
// from an IAprioriDataProvider, mines every itemset whose support reaches
// the threshold, and hands them back to the provider level by level.
// Progress lines go to standard output.
#pragma once

#include <cstdint>
#include <cstdio>

class IAprioriDataProvider;

class AprioriMiner {
 public:
  // `progress` receives the progress lines (standard output by default).
  explicit AprioriMiner(std::FILE* progress = stdout);
  ~AprioriMiner();
  AprioriMiner(const AprioriMiner&) = delete;
  AprioriMiner& operator=(const AprioriMiner&) = delete;

  // Mines once. REQUIRES: the provider stands at its first transaction.
  void Run(double minimumFrequency, double minimumConfidence, IAprioriDataProvider& provider);

 private:
  std::FILE* progress_;
};
