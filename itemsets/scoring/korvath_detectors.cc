/*
 * Runs the FPOF or the Otey scorer over a table and packs the outcome, scores or a refusal, into
 * one DetectionResult. The public functions check the input first, and the first refusal wins;
 * then they hand over to Detect, which both detectors share. Detect creates a ScoreResult and a
 * provider for the one run: the scorer mines through the provider and fills the result, and the
 * itemset figures are read from the provider afterwards. A spent mining budget or an interruption
 * is caught there and also comes back as a refusal.
 */
#include "itemsets/scoring/korvath_detectors.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "core/elapsed_timer.h"
#include "core/interruption.h"
#include "itemsets/gateway/score_result.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/scoring/fpof_scoring.h"
#include "itemsets/scoring/otey_scoring.h"

namespace {

using Scorer = bool (*)(ScoreResult&, TessarAprioriDataProvider&, double, int32_t, uint64_t);

// `format` must consume exactly two %lld, in the order `first`, `second`. A message longer than
// 511 characters is cut off.
Refusal Refuse(RefusalKind kind, RefusalSubject subject, const char* format, long long first,
               long long second) {
  char message[512];
  std::snprintf(message, sizeof message, format, first, second);
  return Refusal{kind, message, subject};
}

// NaN and the infinities as a MATLAB or Python user writes them.
void FormatSupport(double support, char* text, size_t size) {
  if (std::isnan(support)) {
    std::snprintf(text, size, "NaN");
  } else if (std::isinf(support)) {
    std::snprintf(text, size, support > 0 ? "Inf" : "-Inf");
  } else {
    std::snprintf(text, size, "%g", support);
  }
}

// k as the scorers take it: every k from N on is refused alike, and every k
// below 1 flags nothing alike.
int32_t ScorerK(int64_t k) {
  // Clamping comes before the cast because a plain cast would wrap: 5000000000 would turn into
  // 705032704, which could pass as a valid k for a large table.
  if (k > INT32_MAX) return INT32_MAX;
  if (k < 0) return -1;
  return static_cast<int32_t>(k);
}

DetectionResult Detect(Scorer scorer, ScoreDirection direction, const TableView& table,
                       const DetectorOptions& options, LearnedItemsets* learned) {
  DetectionResult detection;
  detection.direction = direction;
  ElapsedTimer timer;
  timer.Start();
  ScoreResult result;
  result.logEnabled = options.log;
  result.progress = options.progress;
  result.interruption = options.interruption;
  result.threads = options.threads;
  result.log.Route(options.notices, options.runLog);
  TessarAprioriDataProvider provider(table);
  // An option of 0 stands for the default budget. It is resolved here because a call through the
  // Scorer pointer cannot use the default argument of ScoreFPOF.
  const uint64_t budget =
      options.miningBudget != 0 ? options.miningBudget : DefaultMiningMemoryBudget();
  try {
    if (!scorer(result, provider, options.minimumSupport, ScorerK(options.k), budget)) {
      // The message quotes the caller's own k, not the clamped value the scorer saw.
      detection.refusal = Refuse(RefusalKind::kOutlierCount, RefusalSubject::kK,
                                 "k must be smaller than the number of records (N = %lld), got "
                                 "%lld\n",
                                 static_cast<long long>(table.rows),
                                 static_cast<long long>(options.k));
    }
  } catch (const MiningMemoryExhausted& exhausted) {
    // Only these two exceptions become refusals; any other leaves Detect and reaches the caller.
    detection.refusal = Refusal{RefusalKind::kMemoryBudget, exhausted.what()};
  } catch (const RunInterrupted&) {
    detection.refusal = Refusal{RefusalKind::kInterrupted, "the run was interrupted\n"};
  }
  // Stopped before LearnItemsets, so the time covers building the provider, mining and scoring,
  // but not the learning. A refused run gets its time as well.
  timer.Stop();
  detection.milliseconds = timer.Milliseconds();
  // A refused run returns without scores, flags or itemset figures, and leaves `learned` as the
  // caller passed it.
  if (detection.Refused()) return detection;
  detection.flags = std::move(result.flags);
  detection.scores = std::move(result.scores);
  // Valid only after the scorer has run, since it is the scorer that has the provider mined.
  detection.frequentItemsets = provider.GetFrequentItemsets().Size();
  detection.largestItemset = static_cast<uint32_t>(provider.GetFrequentItemsets().LargestSize());
  if (learned != nullptr) *learned = LearnItemsets(provider, table);
  return detection;
}

}  // namespace

// A support outside [0, 1] is almost always a percentage meant as a
// fraction (20 for 20 %); taken as it is, it makes nothing or everything
// frequent.
Refusal CheckMinimumSupport(double support) {
  // Both bounds are accepted. NaN fails both comparisons and so is refused too, which is why the
  // text for it is formatted separately.
  if (support >= 0.0 && support <= 1.0) return Refusal{};
  char given[32];
  FormatSupport(support, given, sizeof given);
  char message[256];
  std::snprintf(message, sizeof message,
                "the minimum support must be a fraction of the transactions between 0 and 1 (0.2 "
                "for 20 %%); got %s\n",
                given);
  return Refusal{RefusalKind::kInput, message, RefusalSubject::kMinimumSupport};
}

DetectionResult DetectFpof(const TableView& table, const DetectorOptions& options) {
  return DetectFpof(table, options, nullptr);
}

DetectionResult DetectOtey(const TableView& table, const DetectorOptions& options) {
  return DetectOtey(table, options, nullptr);
}

DetectionResult DetectFpof(const TableView& table, const DetectorOptions& options,
                           LearnedItemsets* learned) {
  DetectionResult detection;
  // Set before the checks, so that a refused result also tells which end of the scores is
  // outlying.
  detection.direction = ScoreDirection::kLowerIsOutlying;
  detection.refusal = CheckMinimumSupport(options.minimumSupport);
  // The table's values are looked at only once the support has passed, so a call with both wrong
  // reports the support.
  if (!detection.Refused()) detection.refusal = CheckItemValues(table);
  if (detection.Refused()) return detection;
  return Detect(ScoreFPOF, ScoreDirection::kLowerIsOutlying, table, options, learned);
}

DetectionResult DetectOtey(const TableView& table, const DetectorOptions& options,
                           LearnedItemsets* learned) {
  DetectionResult detection;
  detection.direction = ScoreDirection::kHigherIsOutlying;
  detection.refusal = CheckMinimumSupport(options.minimumSupport);
  if (!detection.Refused()) detection.refusal = CheckItemValues(table);
  // Beyond this width some C(m, t) leaves the 64-bit range: refuse before
  // any mining.
  if (!detection.Refused() && table.columns > static_cast<uint32_t>(kOteyMaximumAttributes)) {
    detection.refusal = Refuse(RefusalKind::kInput, RefusalSubject::kTable,
                               "the Otey score counts the subsets of all the matrix's columns, "
                               "which pass 64 bits beyond %lld columns; the input matrix has "
                               "%lld. A basket table can be handed over as rows of item numbers "
                               "packed to the left (as many columns as the longest basket); or "
                               "use FPOF or AVF\n",
                               kOteyMaximumAttributes, static_cast<long long>(table.columns));
  }
  if (detection.Refused()) return detection;
  return Detect(ScoreOtey, ScoreDirection::kHigherIsOutlying, table, options, learned);
}
