// Why Otey's method scored a record as it did. Its score (itemsets/scoring/
// otey_scoring.h) adds, for each size t, the record's infrequent t-subsets
// weighted 1 / t: the smallest infrequent subsets weigh most. The
// explanation gives the smallest size at which a combination of the
// record's own values is infrequent, those combinations with their supports
// (rarest first), and the infrequent count of every size as the score takes
// it: C(M, t) less the frequent t-itemsets the record contains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "core/table_view.h"
#include "explain/record_items.h"
#include "itemsets/scoring/learned_itemsets.h"

struct OteyExplanation {
  uint32_t record = 0;                 // from 0
  std::vector<uint32_t> items;         // the record's item values, ascending
  // The smallest t with an infrequent t-subset of the record's items; 0 when
  // every subset is frequent, or when the subsets of that size are too many
  // to list (see `enumerated`).
  uint32_t smallestSize = 0;
  uint64_t smallestCount = 0;          // infrequent subsets of that size among its items
  std::vector<ItemsetSupport> subsets; // the rarest of them, support ascending
  bool enumerated = true;              // false: the search stopped at its subset limit
  // infrequent[t - 1]: C(M, t) less its frequent t-itemsets, as the score counts.
  std::vector<int64_t> infrequent;
  double score = 0.0;                  // the detector's (NaN when not given)
  uint32_t rank = 0;                   // 1 = flagged first; 0 when no scores were given
};

class OteyExplainer {
 public:
  // As FpofExplainer: `learned` is what the Otey detector left for `table`.
  // REQUIRES: both outlive the explainer; learned comes from a run on this
  // table.
  OteyExplainer(const LearnedItemsets& learned, const TableView& table,
                const std::vector<double>& scores);

  // At most `subsetLimit` subsets listed. The search looks at no more than
  // kSubsetsLooked combinations in all. REQUIRES: record < N.
  OteyExplanation Explain(uint32_t record, size_t subsetLimit);

  static constexpr uint64_t kSubsetsLooked = 1000000;

 private:
  const LearnedItemsets& learned_;
  TableView table_;
  const std::vector<double>& scores_;
  std::vector<uint32_t> ranks_;
  std::set<std::vector<uint32_t>> frequent_;  // each itemset's values, ascending
  ItemSupports supports_;
};
