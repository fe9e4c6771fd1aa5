// ScoreResult: the per-call result record of Korvath. A scoring routine
// fills it; the gateway copies the arrays into the outputs. It owns its two
// arrays (plain host blocks) and its run log, and releases them when it goes,
// on every way out of the call: flags first, then scores, then the log.
#pragma once

#include <cstdint>

#include "runlog/run_log.h"

struct ScoreResult {
  ScoreResult() = default;
  ScoreResult(const ScoreResult&) = delete;
  ScoreResult& operator=(const ScoreResult&) = delete;
  ~ScoreResult() { FreeArrays(); }

  // Frees any arrays held, then takes `count` zero scores and zero flags
  // from the host allocator. Throws std::bad_alloc when the host has none.
  void AllocateArrays(int32_t count);
  void FreeArrays();

  RunLog log;                // open while a routine writes its trace
  double* scores = nullptr;  // one per record, or null
  int32_t* flags = nullptr;  // 1 = outlier, 0 = not; one per record, or null
  int32_t recordCount = 0;
  int32_t attributeCount = 0;  // set by the Otey routine only
  bool logEnabled = false;
};
