// korvath-outliers supports: what each minimum support gives on a table
// before fpof or otey mines with it, and the choice behind their
// --max-itemsets.
//
//   korvath-outliers supports [--supports LIST] [--max-itemsets N]
//       [--label COLUMN] [--id COLUMN]... [--delimiter D] [--na TEXT]...
//       [INPUT.csv | -]
//
// The table is read and coded as fpof and otey read it (every (column,
// value) pair one item, the --label and --id columns left out). Standard
// output gets a Markdown table, one row per support from the highest: the
// threshold t, the frequent itemsets in all, the largest size, the
// itemsets the records contain together (the scoring work), the memory of
// the mined itemsets, and the count per size. A support is mined until its
// count passes --max-itemsets; the supports below one that passed are not
// mined at all (they only give more).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coding/table_coding.h"

namespace CLI {
class App;
}

struct SupportsOptions {
  std::string input = "-";
  std::string supports;  // a comma-separated list; empty: the default range
  long long maxItemsets = 1000000;
  std::string label;
  std::vector<std::string> ids;
  std::string delimiter = ",";
  std::vector<std::string> missing;
};

// Adds the subcommand to `app`, its options read into `options`.
CLI::App* AddSupportsCommand(CLI::App& app, SupportsOptions& options);

// Runs it; failures are ToolErrors. Returns the exit status.
int RunSupports(const SupportsOptions& options);

// For fpof and otey --max-itemsets: the lowest minimum support whose
// frequent itemsets on `items` number at most `maxItemsets`, said on
// standard error ("fpof: --max-itemsets N: minimum support ..."). A
// ToolError naming the count when even the support 1 gives more.
double ChooseSupportWithin(const CodedMatrix& items, long long maxItemsets,
                           const std::string& source, const char* method);

// The shortest decimal text that reads back as `value` (%g style).
std::string ShortestDecimal(double value);
