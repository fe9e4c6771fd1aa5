/*
 * Precomputes, per record, how many learned itemsets it contains, then explains single records
 * from those counts. The constructor does the work over the whole table: ranks, item offsets,
 * support order, and one walk per row that fills the counts the median is taken from. Explain only
 * reads that state, going down the itemsets by support until enough lacked ones are found.
 */
#include "explain/fpof_explanation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "explain/outlying_rank.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/scoring/learned_trie.h"

namespace {

// Takes a copy because sorting would break the link between index and record in the caller's
// counts. {3, 3, 3, 2, 1} gives 3; {1, 2, 3, 3} gives 2.5.
double Median(std::vector<uint64_t> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  if (values.size() % 2 == 1) return static_cast<double>(values[half]);
  return (static_cast<double>(values[half - 1]) + static_cast<double>(values[half])) / 2.0;
}

}  // namespace

FpofExplainer::FpofExplainer(const LearnedItemsets& learned, const TableView& table,
                             const std::vector<double>& scores)
    : learned_(learned), table_(table), scores_(scores), contained_(table.rows, 0) {
  if (!scores.empty()) ranks_ = OutlyingRanks(scores, ScoreDirection::kLowerIsOutlying);
  // The items of all itemsets lie end to end, so sizes {1, 1, 1, 2} give starts {0, 1, 2, 3}.
  starts_.resize(learned.sizes.size());
  size_t start = 0;
  for (size_t s = 0; s < learned.sizes.size(); ++s) {
    starts_[s] = start;
    start += learned.sizes[s];
  }
  bySupport_.resize(learned.sizes.size());
  std::iota(bySupport_.begin(), bySupport_.end(), size_t{0});
  std::stable_sort(bySupport_.begin(), bySupport_.end(), [&](size_t a, size_t b) {
    return learned.supports[a] > learned.supports[b];
  });

  // The scorer's own walk (learned_itemset_scoring.h) over the fit's trie:
  // the itemsets each record contains are the ones its score adds.
  LearnedTrie trie;
  std::string why;
  // With nothing learned, the counts and the median stay 0.
  if (learned.sizes.empty() || !trie.Build(learned, why)) return;
  ContainedItemsets walk(trie.Trie());
  TessarAprioriDataProvider rows(table);
  ItemSet transaction;
  std::vector<uint32_t> codes;
  // r matches the table's row only if the provider yields one transaction for every row, empty
  // ones included.
  for (uint32_t r = 0; rows.NextTransaction(transaction) != 0; ++r) {
    trie.Recode(transaction, codes);
    walk.ForEach(codes.data(), codes.size(), [&](size_t, uint32_t) { ++contained_[r]; });
  }
  median_ = Median(contained_);
}

FpofExplanation FpofExplainer::Explain(uint32_t record, size_t lackedLimit) const {
  FpofExplanation explanation;
  explanation.record = record;
  explanation.items = RecordItems(table_, record);
  explanation.contained = contained_[record];
  explanation.medianContained = median_;
  explanation.itemsets = learned_.sizes.size();
  explanation.score = scores_.empty() ? std::nan("") : scores_[record];
  if (!ranks_.empty()) explanation.rank = ranks_[record];
  const std::vector<uint32_t>& has = explanation.items;
  for (const size_t s : bySupport_) {
    if (explanation.lacked.size() >= lackedLimit) break;
    const uint32_t* first = learned_.items.data() + starts_[s];
    std::vector<uint32_t> items(first, first + learned_.sizes[s]);
    // std::includes needs both sides ascending; `has` comes sorted from RecordItems.
    std::sort(items.begin(), items.end());
    if (std::includes(has.begin(), has.end(), items.begin(), items.end())) continue;
    explanation.lacked.push_back(ItemsetSupport{std::move(items), learned_.supports[s]});
  }
  return explanation;
}
