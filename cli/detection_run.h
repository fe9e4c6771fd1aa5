// One detection run through a module's own entry point, on the standalone
// host: the same code as the MEX files, called the way a MEX host calls it.
//
// The modules write in two places: mexPrintf text (refusals, a run log that
// cannot be created) goes to standard error once the call has returned, a
// refusal as the text of the ToolError; the Apriori miner writes its
// progress lines to the process's standard output (file descriptor 1). For
// the length of the call descriptor 1 is pointed at standard error (or at
// /dev/null when `quiet`), so that the tool's own standard output carries
// the result alone.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/table_coding.h"

enum class Module { kKorvath, kSelbrin };

struct MethodInfo {
  const char* name;   // the subcommand, e.g. "local-search"
  const char* title;  // e.g. "FPOF"
  Module module;
  int algorithm;            // the module's algorithm number
  bool scored;              // returns a score per record
  bool higherIsOutlying;    // direction of the scores
  const char* description;  // one line for the help text
};

// The five methods, in the order the help lists them.
const std::array<MethodInfo, 5>& Methods();

// The largest k the method accepts for n records (Korvath's methods need k
// below n, Selbrin's allow k = n).
size_t LargestK(const MethodInfo& method, size_t records);

struct RunOptions {
  size_t k = 0;
  double minimumSupport = 0;  // Korvath's methods only
  bool log = false;           // the module's run log, in the current folder
  bool quiet = false;         // discard the miner's progress lines
  std::string source;         // names the input in messages
};

struct DetectionResult {
  std::vector<double> flags;   // 1 = flagged, per record
  std::vector<double> scores;  // per record; empty for unscored methods
  double milliseconds = 0;     // the module's own timing
};

// Runs the method on `matrix` (per-column codes for Selbrin, item numbers for
// Korvath). A failed call (the host error) is a ToolError carrying the
// module's reason.
DetectionResult RunDetection(const MethodInfo& method, const CodedMatrix& matrix,
                             const RunOptions& options);
