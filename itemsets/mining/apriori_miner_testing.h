// Test-only access to the miner: forcing how the levels from 3 on are
// counted (so that every way can be checked against the others), and in
// what blocks, and reading back how they were counted. The product never includes this header.
#pragma once

#include "itemsets/mining/apriori_miner.h"

class AprioriMinerTesting {
 public:
  using Counting = AprioriMiner::Counting;

  static void ForceCounting(AprioriMiner& miner, Counting counting) {
    miner.counting_ = counting;
  }
  // The scanned levels made in blocks of about `candidates` candidates
  // (1: a block per first item).
  static void ForceBlockCandidates(AprioriMiner& miner, uint64_t candidates) {
    miner.blockCandidates_ = candidates;
  }
  // One letter per level from 3 on, in order: 'S' scan, 'B' bitsets or
  // depth first from the store.
  static const char* CountingLog(const AprioriMiner& miner) { return miner.countingLog_; }
};
