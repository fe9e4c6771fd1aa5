// One detection run of the tool: a detector of the core, called directly on
// the coded table.
//
// The detectors write in two places, both standard error here: notices (a
// run log that could not be written) and the miner's progress lines (left
// out with `quiet`), so that standard output carries the result alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "coding/table_coding.h"
#include "core/detector.h"
#include "itemsets/scoring/learned_itemsets.h"

struct MethodInfo {
  const char* name;   // the subcommand, e.g. "local-search"
  const char* title;  // e.g. "FPOF"
  Detector detect;
  bool itemsets;            // Korvath's: item numbers and a minimum support
  bool writesLog;           // local search writes no run log
  int64_t (*largestK)(int64_t records);
  const char* description;  // one line for the help text
};

// The methods, in the order the help lists them: the five classic ones,
// then CompreX.
const std::array<MethodInfo, 6>& Methods();

struct RunOptions {
  size_t k = 0;
  double minimumSupport = 0;  // Korvath's methods only
  bool log = false;           // the method's run log, in the current folder
  bool quiet = false;         // discard the miner's progress lines
  int threads = 1;            // DetectorOptions::threads
  std::string source;         // names the input in messages
  // fpof and otey: when not null, receives the frequent itemsets scored
  // with (what explanations take).
  LearnedItemsets* learned = nullptr;
};

// The detectors' view of `matrix`, which must outlive it.
TableView ViewOf(const CodedMatrix& matrix);

// Runs the method on `matrix` (per-column codes for Selbrin's methods, item
// numbers for Korvath's). A refusal is a ToolError carrying its reason.
DetectionResult RunDetection(const MethodInfo& method, const CodedMatrix& matrix,
                             const RunOptions& options);
