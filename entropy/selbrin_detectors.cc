/*
 * Runs one detection method over a table and packs the outcome into a DetectionResult. Each public
 * entry point passes DetectByMethod its method, its score direction and whatever optional outputs
 * it was given. Control goes from binding the data set, through a k check and a timed call, to
 * either an early return with a refusal or the hand-over of results. The data set is local to one
 * call, so the arrays that must outlive it are moved out at the end.
 */
#include "entropy/selbrin_detectors.h"

#include <cstdio>
#include <utility>

#include "core/elapsed_timer.h"
#include "core/interruption.h"
#include "entropy/avf.h"
#include "entropy/categorical_data_set.h"
#include "entropy/greedy.h"
#include "entropy/learned_value_counts.h"
#include "entropy/local_search.h"
#include "entropy/value_code.h"
#include "entropy/selbrin_method_detector.h"

DetectionResult DetectByMethod(SelbrinMethod method, ScoreDirection direction,
                               const TableView& table, const DetectorOptions& options,
                               LearnedValueCounts* learned, CodedTable* codes) {
  DetectionResult detection;
  detection.direction = direction;
  CategoricalDataSet dataSet;
  dataSet.Bind(table);
  dataSet.logEnabled = options.log;
  dataSet.logFile.Route(options.notices, options.runLog);
  dataSet.interruption = options.interruption;
  dataSet.threads = options.threads;
  dataSet.codes = codes;
  // A k outside the range is refused by the method itself, which then
  // allocates, counts and opens nothing.
  const bool inRange = options.k >= 0 && options.k <= table.rows;
  ElapsedTimer timer;
  timer.Start();
  bool ran = false;
  try {
    // With k = -1 or k = rows + 1 the && stops before the call, so the cast sees only 0 to rows
    // and ran stays false for the refusal below.
    ran = inRange && method(dataSet, static_cast<uint32_t>(options.k));
  } catch (const RunInterrupted&) {
    detection.refusal = Refusal{RefusalKind::kInterrupted, "the run was interrupted\n"};
    return detection;
  } catch (const EntryNotACode& entry) {
    detection.refusal = Refusal{RefusalKind::kInput, entry.what(), RefusalSubject::kTable};
    return detection;
  }
  timer.Stop();
  detection.milliseconds = timer.Milliseconds();
  if (!ran) {
    // Ten digits of N and a twenty-character k make 91 characters, which fits.
    char message[160];
    std::snprintf(message, sizeof message,
                  "k must be between 0 and N (N = %u), got %lld; nothing was computed\n",
                  table.rows, static_cast<long long>(options.k));
    detection.refusal = Refusal{RefusalKind::kOutlierCount, message, RefusalSubject::kK};
    return detection;
  }
  // Runs after the timer has stopped, so learning is not counted in milliseconds, and before the
  // moves below take arrays out of the data set. Refused runs have returned by now and leave
  // *learned as it was.
  if (learned != nullptr) *learned = LearnValueCounts(dataSet);
  detection.flags = std::move(dataSet.flags);
  detection.scores = std::move(dataSet.scores);
  detection.picks = std::move(dataSet.picks);
  return detection;
}

DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options) {
  return DetectByMethod(Avf, ScoreDirection::kLowerIsOutlying, table, options);
}

DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options,
                          LearnedValueCounts* learned) {
  return DetectByMethod(Avf, ScoreDirection::kLowerIsOutlying, table, options, learned);
}

DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options,
                          LearnedValueCounts* learned, CodedTable* codes) {
  return DetectByMethod(Avf, ScoreDirection::kLowerIsOutlying, table, options, learned, codes);
}

DetectionResult DetectGreedy(const TableView& table, const DetectorOptions& options) {
  return DetectByMethod(Greedy, ScoreDirection::kNone, table, options);
}

DetectionResult DetectLocalSearch(const TableView& table, const DetectorOptions& options) {
  return DetectByMethod(LocalSearch, ScoreDirection::kNone, table, options);
}
