/*
 * Tallies each column's value codes once, then explains a record by looking up its codes in those
 * tallies and rebuilding the score from their sum.
 */
#include "explain/avf_explanation.h"

#include <algorithm>

#include "entropy/value_code.h"
#include "explain/outlying_rank.h"

AvfExplainer::AvfExplainer(const TableView& table, const std::vector<double>& scores)
    : table_(table), counts_(table.columns) {
  if (!scores.empty()) ranks_ = OutlyingRanks(scores, ScoreDirection::kLowerIsOutlying);
  for (uint32_t j = 0; j < table.columns; ++j) {
    for (uint32_t i = 0; i < table.rows; ++i) ++counts_[j][ValueCode(table.At(i, j))];
  }
}

AvfExplanation AvfExplainer::Explain(uint32_t record) const {
  AvfExplanation explanation;
  explanation.record = record;
  explanation.records = table_.rows;
  explanation.attributes = table_.columns;
  for (uint32_t j = 0; j < table_.columns; ++j) {
    AvfValue value;
    value.column = j;
    value.entry = table_.At(record, j);
    value.code = ValueCode(value.entry);
    // The constructor counted this record too, so the code is present and its count is at least 1;
    // at() would throw if the table's entries had changed since.
    value.count = counts_[j].at(value.code);
    explanation.countSum += value.count;
    explanation.values.push_back(value);
  }
  // Values were appended in column order, so stability settles ties by column. Counts 1 and 2 in a
  // 4 x 2 table score 3 / 8 = 0.375.
  std::stable_sort(explanation.values.begin(), explanation.values.end(),
                   [](const AvfValue& a, const AvfValue& b) { return a.count < b.count; });
  // The detector's own arithmetic: counts added in doubles (exact), one
  // division by N x M formed in 64 bits.
  explanation.score = static_cast<double>(explanation.countSum) /
                      static_cast<double>(static_cast<uint64_t>(table_.rows) * table_.columns);
  if (!ranks_.empty()) explanation.rank = ranks_[record];
  return explanation;
}
