// How many frequent itemsets a minimum support gives, found before anyone
// mines with it: per size and in all, the memory they take, and how many of
// them the records contain together (the scoring work of FPOF and Otey, a
// walk over each record's contained itemsets). Too high a support leaves
// every score tied, too low one runs for minutes or fails on the memory
// budget; the report shows where between the two a table's supports lie.
//
// Each support is mined by the AprioriMiner itself, so the counts are the
// miner's. A run is watched between its levels and stopped as soon as its
// count passes the itemset budget; its row then holds the sizes done so
// far, a lower bound. The contained itemsets need no second pass: an
// itemset of support c is contained in exactly c records, so their total is
// the sum of the supports.
#pragma once

#include <cstdint>
#include <vector>

#include "core/detector.h"
#include "core/table_view.h"

struct SupportCount {
  enum class Outcome {
    kComplete,     // every frequent itemset counted (maybe more than the budget)
    kOverBudget,   // stopped between levels once the count passed the budget
    kOverMemory,   // the miner's memory budget ran out
    kNotMined,     // below a support that passed a budget: more still
  };

  double minimumSupport = 0;
  uint64_t threshold = 0;     // t: an itemset is frequent in t records or more
  uint32_t transactions = 0;  // N: the records with at least one item
  Outcome outcome = Outcome::kComplete;
  // perSize[s - 1]: the frequent itemsets of size s (of the sizes done, when
  // stopped); itemsets, their sum.
  std::vector<uint64_t> perSize;
  uint64_t itemsets = 0;
  // Summed over the records: the frequent itemsets each contains.
  uint64_t containedItemsets = 0;
  // What the mined itemsets take at the end of mining: the trie's nodes,
  // the store the scoring reads, and the distinct transactions (for a
  // stopped run, of the sizes done, the store estimated). The candidates
  // of a level come on top while it is counted.
  uint64_t memoryBytes = 0;
  uint64_t memoryBudget = 0;  // what the miner was given, bytes

  bool Complete() const { return outcome == Outcome::kComplete; }
  // True when the support's itemsets are known to be at most `most`.
  bool AtMost(uint64_t most) const { return Complete() && itemsets <= most; }
};

struct SupportReportOptions {
  // A run stops once its count passes this.
  uint64_t maxItemsets = 1000000;
  // Bytes for the miner; 0: room for the table and the budget's itemsets
  // (ReportMemoryBudget), at most the miner's default budget. A level whose
  // candidates alone would pass it is refused before it is counted
  // (kOverMemory), so a support far below the budget costs little.
  uint64_t memoryBudget = 0;
};

// The miner's budget for counting `items` up to `maxItemsets`: 64 MiB, 16
// bytes per table entry (the stored transactions) and 256 per itemset
// (trie nodes, candidates and the store, with room to spare), at most
// DefaultMiningMemoryBudget().
uint64_t ReportMemoryBudget(const TableView& items, uint64_t maxItemsets);

struct SupportReport {
  Refusal refusal;                 // an entry of 2^31 or more, or none
  std::vector<SupportCount> rows;  // one per support asked, in that order
};

// Counts the frequent itemsets of the item matrix `items` (as FPOF and Otey
// read it: each row the set of its positive entries, truncated) for one
// minimum support. REQUIRES: the table passes CheckItemValues.
SupportCount CountFrequentItemsets(const TableView& items, double minimumSupport,
                                   const SupportReportOptions& options);

// Counts each support of `supports`. A lower support never gives fewer
// itemsets, so once a support passes a budget the ones below it are not
// mined (kNotMined).
SupportReport ReportSupports(const TableView& items, const std::vector<double>& supports,
                             const SupportReportOptions& options);

// The lowest minimum support whose frequent itemsets number at most
// `maxItemsets`, found by halving the range of thresholds t (1 to N), each
// probe stopped once it passes the budget.
struct SupportChoice {
  Refusal refusal;  // an entry of 2^31 or more, or none
  bool found = false;
  // A short decimal fraction s with SupportThreshold(N, s) = t.
  double minimumSupport = 0;
  // The count at that support; when none is found, at the support 1.
  SupportCount count;
};
SupportChoice ChooseMinimumSupport(const TableView& items, uint64_t maxItemsets,
                                   uint64_t memoryBudget = 0);

// The shortest decimal fraction s (fewest digits after the point) with
// SupportThreshold(transactions, s) = threshold. REQUIRES: 1 <= threshold
// <= transactions.
double SupportForThreshold(uint32_t transactions, uint64_t threshold);
