// Test-only access to the miner: forcing how the levels from 3 on are
// counted (so that both ways can be checked against each other) and reading
// back how they were counted. The product never includes this header.
#pragma once

#include "itemsets/mining/apriori_miner.h"

class AprioriMinerTesting {
 public:
  using Counting = AprioriMiner::Counting;

  static void ForceCounting(AprioriMiner& miner, Counting counting) {
    miner.counting_ = counting;
  }
  // One letter per level from 3 on, in order: 'S' scan, 'B' bitsets.
  static const char* CountingLog(const AprioriMiner& miner) { return miner.countingLog_; }
};
