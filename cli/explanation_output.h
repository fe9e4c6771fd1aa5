// --explain and --explain-record: why records were flagged (or not), in the
// table's own words, on standard error. The explanations are the core's
// (explain/), named with the codebook (value_names.h):
//
//   avf           each value with its count and share in its column, rarest
//                 first; the score as the sum of the counts over N x M; the
//                 rank.
//   fpof          the frequent itemsets the record contains against the
//                 median record; the most frequent itemsets it lacks.
//   otey          its smallest infrequent combinations of values, with their
//                 supports; the infrequent subsets of each size.
//   greedy,       the drop in total entropy that taking the record out of the
//   local-search  unflagged records gives, and the columns giving most.
//
// Text: a few indented lines per record. JSON: one object per line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/detection_run.h"
#include "cli/value_names.h"
#include "itemsets/scoring/learned_itemsets.h"

enum class ExplainFormat { kText, kJson };

struct ExplainRequest {
  ExplainFormat format = ExplainFormat::kText;
  std::vector<uint32_t> records;  // from 0, in the order asked
  size_t limit = 5;               // lacked itemsets, subsets, columns listed
  // The run's warnings (run_warnings.h): text gives them once before the
  // explanations, JSON in every object ("warnings").
  std::vector<std::string> warnings;
};

// True for the methods that have explanations (not comprex).
bool Explains(const MethodInfo& method);

// REQUIRES: Explains(method); `matrix` and `result` are those of the run;
// `learned` the itemsets of an fpof or otey run (else unused); every record
// below N.
void WriteExplanations(std::FILE* stream, const ExplainRequest& request, const MethodInfo& method,
                       const ValueNames& names, const CodedMatrix& matrix,
                       const DetectionResult& result, const LearnedItemsets& learned);
