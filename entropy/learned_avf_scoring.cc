/*
 * Scores records against the counts an earlier fit left behind. The learned arrays are checked in
 * full first, because the scoring loop indexes them through their own offsets. Each column is then
 * coded, the learned counts of that attribute are loaded into one reused table, and the count of
 * each record's code is added to its score. The sums are divided by N x M only after the last
 * column. A refusal returns with no scores.
 */
#include "entropy/learned_avf_scoring.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "entropy/value_code.h"
#include "entropy/value_count_table.h"

namespace {

Refusal Refuse(const std::string& text) { return Refusal{RefusalKind::kInput, text + "\n"}; }

// Each format passed here holds exactly one %llu; the parameter type widens 32-bit attribute
// numbers to match it.
std::string NotFromAFit(const char* format, unsigned long long value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return std::string("the learned value counts are not counts a fit gives: ") + text;
}

Refusal CheckLearned(const LearnedValueCounts& learned) {
  // The test for emptiness comes first, since front() and back() need an element.
  if (learned.offsets.empty() || learned.offsets.front() != 0 ||
      learned.offsets.back() != learned.codes.size() ||
      learned.counts.size() != learned.codes.size()) {
    return Refuse(NotFromAFit("the offsets do not run from 0 to the %llu codes",
                              learned.codes.size()));
  }
  for (uint32_t j = 0; j < learned.Attributes(); ++j) {
    const uint64_t begin = learned.offsets[j];
    const uint64_t end = learned.offsets[j + 1];
    // A middle offset can overshoot although the last one is right: {0, 5, 4} over 4 codes would
    // read codes[4].
    if (end < begin || end > learned.codes.size()) {
      return Refuse(NotFromAFit("the offsets of attribute %llu do not ascend", j));
    }
    uint64_t total = 0;
    for (uint64_t e = begin; e < end; ++e) {
      // Strict order rules out duplicates and lets the scoring take an attribute's first and last
      // codes as its range.
      if (e > begin && learned.codes[e] <= learned.codes[e - 1]) {
        return Refuse(NotFromAFit("the codes of attribute %llu do not ascend", j));
      }
      if (learned.counts[e] < 1) {
        return Refuse(NotFromAFit("attribute %llu has a count below 1", j));
      }
      // Summed in 64 bits, so that large counts cannot wrap round to N.
      total += static_cast<uint64_t>(learned.counts[e]);
    }
    if (total != learned.records) {
      return Refuse(NotFromAFit("the counts of attribute %llu do not add up to N", j));
    }
  }
  return Refusal{};
}

}  // namespace

RecordScores ScoreAvfRecords(const LearnedValueCounts& learned, const TableView& table) {
  RecordScores result;
  result.direction = ScoreDirection::kLowerIsOutlying;
  result.refusal = CheckLearned(learned);
  if (result.Refused()) return result;
  const uint32_t m = learned.Attributes();
  if (table.columns != m) {
    char message[128];
    std::snprintf(message, sizeof message,
                  "the records have %u columns; the AVF fit had %u\n", table.columns, m);
    result.refusal = Refusal{RefusalKind::kInput, message};
    return result;
  }
  const uint32_t n = table.rows;
  result.scores.assign(n, 0.0);
  std::vector<int32_t> columnCodes(n);
  ValueCountTable counts;
  // Attribute by attribute, as the fit added its counts: every score takes
  // them in attribute order and keeps the fit's bits.
  for (uint32_t j = 0; j < m && n != 0; ++j) {
    const double* column = table.values + static_cast<size_t>(j) * n;
    const CodeRange range = CodeColumn(column, n, columnCodes.data());
    int32_t low = range.low;
    int32_t high = range.high;
    // Entries the fit would have refused are refused here too.
    try {
      CheckColumnCodes(column, n, j, low);
    } catch (const EntryNotACode& entry) {
      // Earlier columns may already have added to the scores; no partial sums are handed back.
      result.scores.clear();
      result.refusal = Refusal{RefusalKind::kInput, entry.what()};
      return result;
    }
    const uint64_t begin = learned.offsets[j];
    const uint64_t end = learned.offsets[j + 1];
    // The range must cover both sides: learned codes 1 to 2 and record codes 1 to 3 need 1 to 3.
    if (begin != end) {
      low = std::min(low, learned.codes[begin]);
      high = std::max(high, learned.codes[end - 1]);
    }
    counts.Prepare(low, high, n);
    // Only the fit's counts go in; the scored records are never counted themselves.
    for (uint64_t e = begin; e < end; ++e) counts.Count(learned.codes[e]) = learned.counts[e];
    counts.AddCounts(columnCodes.data(), n, result.scores.data());
  }
  // Multiplied in 64 bits, as N x M can exceed 32. With N = 4 and M = 2, counts 3 and 2 score 5 /
  // 8.
  const double entries = static_cast<double>(static_cast<uint64_t>(learned.records) * m);
  for (double& score : result.scores) score /= entries;
  return result;
}
