// korvath-outliers evaluate: every method on a labelled table, measured
// against its label, the way papers on outlier detection measure them.
//
//   korvath-outliers evaluate --label COLUMN [--outlier-class VALUE]...
//       [--sample F [--seeds S] [--seed B]] [--methods LIST]
//       [--min-support F] [--quiet] [INPUT.csv | -]
//
// The records of the outlier class (or classes) are the ones to find; with
// --sample F every other record is kept and the class is sampled down to
// the share F of each table (cli/minority_sample.h), once per seed B, B + 1,
// ... (S seeds, 10 by default); without it the table is used as it is. Each
// method flags k records, k the number of class records in the table, and a
// Markdown table on standard output gives per method the mean and the
// standard deviation over the seeds of the average precision, the ROC AUC
// and the precision at k, and the mean time of a run.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct EvaluateOptions {
  std::string input = "-";
  std::string label;
  std::vector<std::string> outlierClasses;  // none: the rarest value
  double sample = 0;
  bool sampleGiven = false;                 // without: the table as it is
  long long seeds = 10;
  long long seed = 1;
  bool seedsGiven = false;  // --seeds, --seed on the command line
  bool seedGiven = false;
  std::vector<std::string> methods;         // none: every method
  double minimumSupport = 0.3;              // fpof and otey
  bool quiet = false;
  std::string threadsText;                  // --threads as given
  int threads = 1;                          // read from it (thread_count.h)
};

// Adds the subcommand to `app`, its options read into `options`.
CLI::App* AddEvaluateCommand(CLI::App& app, EvaluateOptions& options);

// Runs it; failures are ToolErrors. Returns the exit status.
int RunEvaluate(const EvaluateOptions& options);
