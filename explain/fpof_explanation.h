// Why FPOF scored a record as it did. FPOF's score (itemsets/scoring/
// fpof_scoring.h) sums the supports of the frequent itemsets a record
// contains: a low score means the record contains few of them, and the
// common patterns it breaks are the most frequent itemsets it does not
// contain. The explanation gives how many it contains (the "Frequent Itemset
// Found" lines of its trace in the run log), the median of that count over
// the records, and the most frequent itemsets it lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/table_view.h"
#include "explain/record_items.h"
#include "itemsets/scoring/learned_itemsets.h"

struct FpofExplanation {
  uint32_t record = 0;                 // from 0
  std::vector<uint32_t> items;         // the record's item values, ascending
  uint64_t contained = 0;              // frequent itemsets it contains
  double medianContained = 0.0;        // the median of that count over all records
  uint64_t itemsets = 0;               // frequent itemsets in all
  std::vector<ItemsetSupport> lacked;  // the most frequent it does not contain
  double score = 0.0;                  // the detector's (NaN when not given)
  uint32_t rank = 0;                   // 1 = flagged first; 0 when no scores were given
};

class FpofExplainer {
 public:
  // `learned` is what the FPOF detector left for `table`; `scores` its
  // scores (empty: no score or rank). Counts the itemsets every record
  // contains, for the median.
  // REQUIRES: both outlive the explainer; learned comes from a run on this
  // table (so the table passes CheckItemValues and the list builds).
  FpofExplainer(const LearnedItemsets& learned, const TableView& table,
                const std::vector<double>& scores);

  // At most `lackedLimit` lacked itemsets, by support descending, ties in
  // the learned order. REQUIRES: record < N.
  FpofExplanation Explain(uint32_t record, size_t lackedLimit) const;

  // The frequent itemsets each record contains, per record.
  const std::vector<uint64_t>& ContainedCounts() const { return contained_; }

 private:
  const LearnedItemsets& learned_;
  TableView table_;
  const std::vector<double>& scores_;
  std::vector<uint32_t> ranks_;
  std::vector<uint64_t> contained_;
  double median_ = 0.0;
  std::vector<size_t> starts_;      // per itemset, its first item in learned.items
  std::vector<size_t> bySupport_;   // itemsets, most frequent first
};
