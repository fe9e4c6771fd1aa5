/*
 * Explains a record by recomputing each column's entropy with the record among the unflagged ones
 * and without it. The constructor tallies the unflagged records' codes per column. Explain never
 * alters those tallies: it passes ColumnEntropy a change of one record or none, and sums the
 * results over the columns.
 */
#include "explain/entropy_explanation.h"

#include <algorithm>

#include "entropy/entropy_term.h"
#include "entropy/value_code.h"

EntropyExplainer::EntropyExplainer(const TableView& table, const std::vector<int32_t>& flags,
                                   const std::vector<uint32_t>& picks)
    : table_(table), flags_(flags), pickOf_(table.rows, 0), counts_(table.columns) {
  // Shifted by one so that 0 can mean not picked.
  for (size_t p = 0; p < picks.size(); ++p) pickOf_[picks[p]] = static_cast<uint32_t>(p + 1);
  for (uint32_t i = 0; i < table.rows; ++i) {
    if (flags[i] != 0) continue;
    ++unflagged_;
    for (uint32_t j = 0; j < table.columns; ++j) ++counts_[j][ValueCode(table.At(i, j))];
  }
}

double EntropyExplainer::ColumnEntropy(uint32_t column, int32_t code, int change) const {
  // Signed 64-bit arithmetic lets a change of -1 lower the total.
  const uint32_t total = static_cast<uint32_t>(static_cast<int64_t>(unflagged_) + change);
  double sum = 0.0;
  bool seen = false;
  for (const auto& [value, count] : counts_[column]) {
    int64_t held = count;
    if (value == code) {
      // May reach 0 when the record was the only holder of its code.
      held += change;
      seen = true;
    }
    sum += EntropyTerm(static_cast<int32_t>(held), total);
  }
  // A flagged record's code may be absent from the tallies; adding the record back then brings a
  // new term with count 1.
  if (!seen && change > 0) sum += EntropyTerm(change, total);
  return sum;
}

EntropyExplanation EntropyExplainer::Explain(uint32_t record) const {
  EntropyExplanation explanation;
  explanation.record = record;
  explanation.flagged = flags_[record] != 0;
  explanation.pick = pickOf_[record];
  // Flagged: the unflagged set with and without the record added back.
  // Unflagged: the unflagged set as it is and with the record taken out.
  const int with = explanation.flagged ? 1 : 0;
  const int without = explanation.flagged ? 0 : -1;
  for (uint32_t j = 0; j < table_.columns; ++j) {
    ColumnEntropyDrop column;
    column.column = j;
    column.entry = table_.At(record, j);
    column.code = ValueCode(column.entry);
    const auto found = counts_[j].find(column.code);
    const uint32_t held = found == counts_[j].end() ? 0 : found->second;
    // An unflagged record is in the tally itself, so held is at least 1 and the subtraction cannot
    // wrap. A flagged one was never counted.
    column.sharedBy = explanation.flagged ? held : held - 1;
    const double before = ColumnEntropy(j, column.code, with);
    const double after = ColumnEntropy(j, column.code, without);
    column.drop = before - after;
    explanation.withRecord += before;
    explanation.withoutRecord += after;
    explanation.columns.push_back(column);
  }
  explanation.drop = explanation.withRecord - explanation.withoutRecord;
  // Columns were appended in ascending order, so equal drops keep that order.
  std::stable_sort(explanation.columns.begin(), explanation.columns.end(),
                   [](const ColumnEntropyDrop& a, const ColumnEntropyDrop& b) {
                     return a.drop > b.drop;
                   });
  return explanation;
}
