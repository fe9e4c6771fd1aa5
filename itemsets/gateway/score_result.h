// ScoreResult: the per-call result record of Korvath. A scoring routine
// fills it; the detector hands its arrays on in the DetectionResult. It owns
// its two arrays and its run log, and releases them when it goes, on every
// way out of the call: flags first, then scores, then the log.
#pragma once

#include <cstdint>
#include <vector>

#include "core/interruption.h"
#include "core/text_sink.h"
#include "runlog/run_log.h"

struct ScoreResult {
  ScoreResult() = default;
  ScoreResult(const ScoreResult&) = delete;
  ScoreResult& operator=(const ScoreResult&) = delete;

  // Sets the arrays to `count` zero scores and zero flags.
  void AllocateArrays(int32_t count);
  bool HasArrays() const { return !scores.empty() || !flags.empty(); }

  RunLog log;                    // open while a routine writes its trace
  std::vector<double> scores;    // one per record, or none
  std::vector<int32_t> flags;    // 1 = outlier, 0 = not; one per record, or none
  int32_t recordCount = 0;
  int32_t attributeCount = 0;    // set by the Otey routine only
  bool logEnabled = false;
  TextSink* progress = nullptr;  // the miner's progress lines (null: none)
  Interruption* interruption = nullptr;  // asked between the miner's levels
  int threads = 1;  // worker threads for the scores (every count gives the same bits)
};
