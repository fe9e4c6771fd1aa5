/*
 * Scores records against itemsets that are already mined. Both entry points set the direction,
 * then use Prepare to check the entries and build the trie, and ScoreRows to turn each row into
 * learned codes and pass them to a lambda holding the formula. The score list is sized only in
 * ScoreRows, so a refused result leaves it empty. The terms have to be added and divided as in the
 * fit, because the scores must match it to the bit.
 */
#include "itemsets/scoring/learned_itemset_scoring.h"

#include <cstdio>
#include <string>

#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/contained_itemsets.h"
#include "itemsets/scoring/learned_trie.h"
#include "itemsets/scoring/otey_scoring.h"

namespace {

// Reads the table's rows, refusing what the fit would have refused, and the
// learned list into its trie. False with the refusal set.
bool Prepare(const LearnedItemsets& learned, const TableView& table, LearnedTrie& trie,
             RecordScores& result) {
  result.refusal = CheckItemValues(table);
  if (result.Refused()) return false;
  std::string why;
  if (!trie.Build(learned, why)) {
    result.refusal = Refusal{RefusalKind::kInput, why};
    return false;
  }
  return true;
}

// Calls score(codes) for every row of the table, its learned item codes
// ascending, and stores what it returns.
template <class Score>
void ScoreRows(const LearnedTrie& trie, const TableView& table, RecordScores& result,
               Score&& score) {
  result.scores.resize(table.rows);
  TessarAprioriDataProvider rows(table);
  ItemSet transaction;
  std::vector<uint32_t> codes;
  for (uint32_t r = 0; rows.NextTransaction(transaction) != 0; ++r) {
    // Values without a learned code drop out here, so a row with none is scored as the empty set.
    trie.Recode(transaction, codes);
    result.scores[r] = score(codes);
  }
}

}  // namespace

RecordScores ScoreFpofRecords(const LearnedItemsets& learned, const TableView& table) {
  RecordScores result;
  result.direction = ScoreDirection::kLowerIsOutlying;
  LearnedTrie trie;
  if (!Prepare(learned, table, trie, result)) return result;
  // The fit's terms: support / N, one division per support value.
  std::vector<double> terms(static_cast<size_t>(trie.LargestSupport()) + 1);
  const double records = static_cast<double>(learned.records);
  // Indexed by the support itself, hence LargestSupport() + 1 entries: with N = 4, support 3 reads
  // terms[3] = 0.75. Build has already held each support within 1 to N, so N cannot be zero when
  // there are itemsets.
  for (size_t s = 0; s < terms.size(); ++s) terms[s] = static_cast<double>(s) / records;
  const double itemsetCount = static_cast<double>(learned.sizes.size());
  ContainedItemsets contained(trie.Trie());
  ScoreRows(trie, table, result, [&](const std::vector<uint32_t>& codes) {
    return contained.SumOfTerms(codes.data(), codes.size(), terms.data()) / itemsetCount;
  });
  return result;
}

RecordScores ScoreOteyRecords(const LearnedItemsets& learned, const TableView& table) {
  RecordScores result;
  result.direction = ScoreDirection::kHigherIsOutlying;
  if (table.columns != learned.attributes) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "the records have %u columns; the Otey fit had %u, and its subsets are "
                  "counted from them\n",
                  table.columns, learned.attributes);
    result.refusal = Refusal{RefusalKind::kInput, message};
    return result;
  }
  // OteySubsetCounts takes a signed 32-bit count and allocates M + 1 entries, so M is bounded
  // before that call.
  if (learned.attributes > static_cast<uint32_t>(kOteyMaximumAttributes)) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "the Otey score counts subsets of at most %d attributes; the fit had %u\n",
                  kOteyMaximumAttributes, learned.attributes);
    result.refusal = Refusal{RefusalKind::kInput, message};
    return result;
  }
  LearnedTrie trie;
  if (!Prepare(learned, table, trie, result)) return result;
  // containedBySize has one entry per size up to M, so a deeper trie could count past its end.
  if (trie.Trie().Depth() > learned.attributes) {
    result.refusal = Refusal{RefusalKind::kInput,
                             "the learned itemsets are not a list a fit gives: some are larger "
                             "than the fit's attribute count\n"};
    return result;
  }
  const std::vector<int64_t> subsetCounts = OteySubsetCounts(static_cast<int32_t>(learned.attributes));
  std::vector<int64_t> working;
  std::vector<int64_t> containedBySize;
  ContainedItemsets contained(trie.Trie());
  ScoreRows(trie, table, result, [&](const std::vector<uint32_t>& codes) {
    containedBySize.assign(subsetCounts.size(), 0);
    contained.CountBySize(codes.data(), codes.size(), containedBySize.data());
    // Each row starts again from C(M, t). With M = 2 that is {2, 1}; a row containing one frequent
    // item and no pair subtracts {1, 0}, leaving {1, 1} and a score of 1 + 1/2.
    working.assign(subsetCounts.begin(), subsetCounts.end());
    for (size_t t = 0; t < working.size(); ++t) working[t] -= containedBySize[t];
    return OteyScore(working);
  });
  return result;
}
