// Why AVF scored a record as it did: each of its values with the number of
// records that hold it in its column, rarest first. AVF's score is the mean
// relative frequency of the record's values (entropy/avf.h): the sum of
// these counts over N x M, so the counts listed give the score back exactly
// (the counts add exactly in doubles below 2^53).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/table_view.h"

struct AvfValue {
  uint32_t column = 0;  // the matrix column, from 0
  int32_t code = 0;     // the value code (entropy/value_code.h)
  double entry = 0.0;   // the table's entry it came from
  uint32_t count = 0;   // records holding that code in the column
};

struct AvfExplanation {
  uint32_t record = 0;            // from 0
  std::vector<AvfValue> values;   // rarest first; equal counts by column
  uint64_t countSum = 0;          // the sum of the counts
  uint32_t records = 0;           // N
  uint32_t attributes = 0;        // M
  double score = 0.0;             // countSum / (N x M), AVF's score bit for bit
  uint32_t rank = 0;              // 1 = flagged first; 0 when no scores were given
};

// Counts the values of every column once; explanations are then cheap.
// REQUIRES: the table outlives the explainer and passed the AVF detector
// (every entry a code or NaN).
class AvfExplainer {
 public:
  // `scores` are the detector's, for the ranks (empty: no rank).
  // REQUIRES: scores empty or of N entries.
  AvfExplainer(const TableView& table, const std::vector<double>& scores);

  // REQUIRES: record < N.
  AvfExplanation Explain(uint32_t record) const;

 private:
  TableView table_;
  std::vector<uint32_t> ranks_;
  std::vector<std::unordered_map<int32_t, uint32_t>> counts_;  // per column
};
