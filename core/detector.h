// The contract of every detector of both modules: FPOF and Otey
// (itemsets/scoring/korvath_detectors.h), AVF, greedy and local search
// (entropy/selbrin_detectors.h). Each is a call of the same shape,
//
//   DetectionResult Detect...(const TableView& table, const DetectorOptions& options);
//
// that reads the table in place, computes from scratch, keeps nothing, and
// prints nothing: progress and run-log text go to the sinks of the options,
// and a refusal comes back in the result. No host is involved.
//
// The k rules (they are what the MEX calls have always done):
//   FPOF, Otey:  k < N is required (else RefusalKind::kOutlierCount); a k of
//                0 or below scores every record and flags none.
//   AVF, greedy, local search: 0 <= k <= N is required (else kOutlierCount).
// With a refusal nothing is computed: flags and scores are empty.
//
// A run stopped through options.interruption (core/interruption.h) is the
// refusal kInterrupted; nothing of it is kept.
//
// Exceptions that still pass: std::bad_alloc, and std::length_error for a
// table with more distinct values than 32-bit slot numbers hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/table_view.h"
#include "core/text_sink.h"

class Interruption;
class RunLogSink;

// Which end of the scores is outlying.
enum class ScoreDirection { kNone, kLowerIsOutlying, kHigherIsOutlying };

enum class RefusalKind {
  kNone,
  kInput,         // the table or a parameter cannot be used (message says why)
  kOutlierCount,  // k lies outside the method's range
  kMemoryBudget,  // mining would pass its memory budget
  kInterrupted,   // the caller's Interruption was requested
};

// The input a refusal is about. Its message names that input by the
// subject's phrase (SubjectPhrase), so that a door whose callers know the
// input by another name (the MEX files: "input 3 (k)") can put its own in
// place of the phrase.
enum class RefusalSubject {
  kNone,
  kTable,           // "the input matrix"
  kMinimumSupport,  // "the minimum support"
  kK,               // "k"
};

inline const char* SubjectPhrase(RefusalSubject subject) {
  switch (subject) {
    case RefusalSubject::kTable: return "the input matrix";
    case RefusalSubject::kMinimumSupport: return "the minimum support";
    case RefusalSubject::kK: return "k";
    case RefusalSubject::kNone: break;
  }
  return "";
}

// Why nothing was computed. The message names the input and what was
// expected and given, ending in a line break.
struct Refusal {
  RefusalKind kind = RefusalKind::kNone;
  std::string message;
  RefusalSubject subject = RefusalSubject::kNone;
};

struct DetectorOptions {
  int64_t k = 0;                // the number of outliers to flag
  double minimumSupport = 0.0;  // FPOF and Otey: a fraction of the non-empty transactions
  bool log = false;             // write the method's run log
  TextSink* progress = nullptr;  // the miner's progress lines (null: none)
  TextSink* notices = nullptr;   // a run log that could not be written (null: none)
  RunLogSink* runLog = nullptr;  // null: run logs are files in the current folder
  uint64_t miningBudget = 0;     // bytes; 0: the default budget (mining_memory_budget.h)
  Interruption* interruption = nullptr;  // asked between phases (null: never stops)
  // Worker threads for mining, counting, scoring and AVF; every count gives the same
  // bits. The MEX doors keep 1: the host's allocator is not theirs to share.
  int threads = 1;
};

struct DetectionResult {
  Refusal refusal;
  std::vector<int32_t> flags;   // N entries, 1 = outlier; empty after a refusal
  std::vector<double> scores;   // N entries for scored methods, else empty
  // Greedy: the flagged records (from 0) in the order it picked them, which
  // ranks them though it has no scores; else empty.
  std::vector<uint32_t> picks;
  ScoreDirection direction = ScoreDirection::kNone;
  double milliseconds = 0.0;    // wall-clock time of the method
  // FPOF and Otey: how many frequent itemsets were mined, and the size of
  // the largest.
  uint64_t frequentItemsets = 0;
  uint32_t largestItemset = 0;

  bool Refused() const { return refusal.kind != RefusalKind::kNone; }
};

using Detector = DetectionResult (*)(const TableView& table, const DetectorOptions& options);
