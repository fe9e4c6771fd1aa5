// Why greedy or local search flagged a record (or not): both keep the
// entropy of the records left out of the outliers low, the sum over the
// columns of their Shannon entropies in bits (entropy/entropy_term.h). The
// explanation gives, against the detector's final flags, the drop in that
// sum which taking the record out gives: for a flagged record, the entropy
// of the unflagged records with it added back less their entropy; for an
// unflagged record, the entropy of the unflagged records less their entropy
// without it. Per column, the same drop and the number of the other
// unflagged records that share the record's value, largest drop first.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/table_view.h"

struct ColumnEntropyDrop {
  uint32_t column = 0;    // the matrix column, from 0
  int32_t code = 0;       // the record's value code (entropy/value_code.h)
  double entry = 0.0;     // the table's entry it came from
  uint32_t sharedBy = 0;  // the other unflagged records holding that value
  double drop = 0.0;      // bits; negative when taking it out raises the entropy
};

struct EntropyExplanation {
  uint32_t record = 0;        // from 0
  bool flagged = false;
  uint32_t pick = 0;          // greedy: 1 for its first pick, ...; else 0
  double withRecord = 0.0;    // entropy of the unflagged records with the record
  double withoutRecord = 0.0; // ... and without it
  double drop = 0.0;          // withRecord - withoutRecord
  std::vector<ColumnEntropyDrop> columns;  // largest drop first, ties by column
};

class EntropyExplainer {
 public:
  // `flags` are the detector's (N entries); `picks` greedy's picks (from
  // 0; empty for local search). Counts the unflagged records' values once.
  // REQUIRES: the table outlives the explainer and passed the detector.
  EntropyExplainer(const TableView& table, const std::vector<int32_t>& flags,
                   const std::vector<uint32_t>& picks);

  // REQUIRES: record < N.
  EntropyExplanation Explain(uint32_t record) const;

 private:
  // The column's entropy over the unflagged records, with `change` (+1, 0,
  // -1) records of `code` more.
  double ColumnEntropy(uint32_t column, int32_t code, int change) const;

  TableView table_;
  std::vector<int32_t> flags_;
  std::vector<uint32_t> pickOf_;  // per record, its pick + 1 or 0
  uint32_t unflagged_ = 0;
  std::vector<std::map<int32_t, uint32_t>> counts_;  // per column, over the unflagged
};
