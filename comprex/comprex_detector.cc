/*
 * Checks k, has the columns split into groups, scores a record by the total code length of its
 * tuples and flags the k highest scores. Each group gives one length per tuple, and a record finds
 * its own through tupleOfRecord. A refused k returns before the search starts, and an interruption
 * thrown during the search becomes a refusal with neither scores nor flags.
 */
#include "comprex/comprex_detector.h"

#include <cstdio>

#include "comprex/feature_group.h"
#include "comprex/group_search.h"
#include "comprex/value_columns.h"
#include "core/elapsed_timer.h"
#include "core/flag_most_extreme.h"
#include "core/interruption.h"

namespace {

// Per record, the bits of its encoding: its tuples' code lengths, summed
// over the groups in their order.
std::vector<double> RecordCodeLengths(const std::vector<FeatureGroup>& groups, uint32_t records) {
  std::vector<double> scores(records, 0.0);
  for (const FeatureGroup& group : groups) {
    const std::vector<double> lengths = TupleCodeLengths(group);
    // The groups are added in the same order for every record, so records with the same tuples get
    // the same sum bit for bit.
    for (uint32_t r = 0; r < records; ++r) scores[r] += lengths[group.tupleOfRecord[r]];
  }
  return scores;
}

}  // namespace

DetectionResult DetectComprex(const TableView& table, const DetectorOptions& options) {
  DetectionResult detection;
  detection.direction = ScoreDirection::kHigherIsOutlying;
  if (options.k < 0 || options.k > static_cast<int64_t>(table.rows)) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "k must be between 0 and N (N = %u), got %lld; nothing was computed\n",
                  table.rows, static_cast<long long>(options.k));
    detection.refusal = Refusal{RefusalKind::kOutlierCount, message};
    return detection;
  }
  ElapsedTimer timer;
  timer.Start();
  try {
    const ColumnValues values(table);
    const std::vector<FeatureGroup> groups = SearchGroups(values, options.interruption);
    detection.scores = RecordCodeLengths(groups, table.rows);
  } catch (const RunInterrupted&) {
    detection.refusal = Refusal{RefusalKind::kInterrupted, "the run was interrupted\n"};
    detection.scores.clear();
    return detection;
  }
  // Sized only once the search has succeeded, so that a refused result has empty flags.
  detection.flags.assign(table.rows, 0);
  FlagMostExtreme(detection.scores.data(), detection.scores.size(), options.k,
                  detection.direction, detection.flags.data());
  timer.Stop();
  detection.milliseconds = timer.Milliseconds();
  return detection;
}
