/*
 * Counts the frequent itemsets at a list of minimum supports and prints them as a Markdown table,
 * and picks a support for a given itemset limit. RunSupports checks its options, reads and codes
 * the table, has the whole report made and only then prints, so a refusal leaves standard output
 * empty. ChooseSupportWithin takes items that are already numbered and returns the support to mine
 * with, reporting its choice on standard error. Both turn a refusal from the itemset code into a
 * ToolError naming the source.
 */
#include "cli/supports_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "cli/detection_columns.h"
#include "cli/detection_run.h"
#include "cli/label_column.h"
#include "cli/run_warnings.h"
#include "cli/table_options.h"
#include "cli/tool_error.h"
#include "itemsets/supports/support_report.h"

namespace {

using Outcome = SupportCount::Outcome;

// ParseSupports returns this list as it stands, without sorting, so it has to run from high to low
// without repeats: RunSupports takes the last entry as the lowest support.
const std::vector<double> kDefaultSupports = {0.9, 0.8,  0.7, 0.6,  0.5,  0.4,  0.3,
                                              0.25, 0.2, 0.15, 0.1, 0.05, 0.02, 0.01};

// Divides by 1024 until the value is below it or the units run out: 1536 gives "1.5 KiB", 1000
// stays "1000 B" without a decimal, and anything beyond TiB stays in TiB.
std::string Bytes(uint64_t bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

// A refusal's message without its line break.
std::string Reason(std::string message) {
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

std::string PerSize(const std::vector<uint64_t>& perSize) {
  std::string text;
  for (uint64_t n : perSize) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

// The supports of --supports, from the highest, each once.
std::vector<double> ParseSupports(const std::string& list) {
  if (list.empty()) return kDefaultSupports;
  std::vector<double> supports;
  size_t begin = 0;
  // With <= a trailing comma still gives one last, empty field: in "0.2," begin reaches 4, the
  // length, and the empty text is refused instead of being dropped.
  while (begin <= list.size()) {
    size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    const std::string text = list.substr(begin, end - begin);
    char* stop = nullptr;
    const double support = std::strtod(text.c_str(), &stop);
    // The range test is written as a negation so that "nan", which strtod accepts, fails it too.
    if (text.empty() || stop != text.c_str() + text.size() || !(support >= 0 && support <= 1)) {
      throw ToolError("supports: --supports: expected fractions of the records from 0 to 1, "
                      "separated by commas (0.2 for 20 %), got \"" + text + "\"");
    }
    supports.push_back(support);
    begin = end + 1;
  }
  // unique removes only neighbours, so the sort must come first: "0.2,0.5,.20" becomes 0.5, 0.2.
  std::sort(supports.begin(), supports.end(), std::greater<double>());
  supports.erase(std::unique(supports.begin(), supports.end()), supports.end());
  return supports;
}

void CheckOptions(const SupportsOptions& options) {
  // Must hold before the limit is cast to uint64_t, where -1 would turn into an enormous limit.
  if (options.maxItemsets < 1) {
    throw ToolError("supports: --max-itemsets: expected a count of 1 or more, got " +
                    std::to_string(options.maxItemsets));
  }
}

// Whatever the outcome, a row fills the same seven cells as the table's header. Counts from a
// support that was stopped early are lower bounds and are worded "or more"; cells with nothing to
// report stay empty.
void PrintRow(const SupportCount& row, uint64_t maxItemsets) {
  std::printf("| %s | %llu |", ShortestDecimal(row.minimumSupport).c_str(),
              static_cast<unsigned long long>(row.threshold));
  const std::string most = std::to_string(maxItemsets);
  switch (row.outcome) {
    case Outcome::kComplete:
      std::printf(" %llu | %zu | %llu | %s | %s |\n",
                  static_cast<unsigned long long>(row.itemsets), row.perSize.size(),
                  static_cast<unsigned long long>(row.containedItemsets),
                  Bytes(row.memoryBytes).c_str(), PerSize(row.perSize).c_str());
      return;
    case Outcome::kOverBudget:
      // With no size counted there are no lower bounds to show, so the short row at the end is
      // printed.
      if (row.perSize.empty()) break;
      std::printf(" more than %s | %zu or more | %llu or more | %s or more | %s (stopped after "
                  "size %zu) |\n",
                  most.c_str(), row.perSize.size(),
                  static_cast<unsigned long long>(row.containedItemsets),
                  Bytes(row.memoryBytes).c_str(), PerSize(row.perSize).c_str(),
                  row.perSize.size());
      return;
    case Outcome::kOverMemory:
      // Here the limit that was hit is the memory budget, not the itemset count; the size that did
      // not fit is the one after the last size counted.
      std::printf(" more than %s of mining holds | %zu or more | | | %s (size %zu does not fit) "
                  "|\n",
                  Bytes(row.memoryBudget).c_str(), row.perSize.size(),
                  PerSize(row.perSize).c_str(), row.perSize.size() + 1);
      return;
    case Outcome::kNotMined:
      break;
  }
  std::printf(" more than %s | | | | (not mined: a higher support passed it) |\n", most.c_str());
}

}  // namespace

// Tries more digits until the text reads back as the same double: 0.1 needs one digit, 0.25 two,
// since one digit gives 0.2. Seventeen digits are enough for a finite double, and the text is kept
// after the last try in any case.
std::string ShortestDecimal(double value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// CLI11 keeps references to the fields of `options` and fills them while parsing, so the struct
// must outlive the parse. The returned command belongs to `app`.
CLI::App* AddSupportsCommand(CLI::App& app, SupportsOptions& options) {
  CLI::App* command = app.add_subcommand(
      "supports", "how many frequent itemsets each minimum support gives (for fpof and otey)");
  AddInputOption(*command, options.input);
  command
      ->add_option("--supports", options.supports,
                   "the minimum supports to count, fractions separated by commas (default "
                   "0.9,0.8,...,0.1,0.05,0.02,0.01)")
      ->type_name("LIST");
  command
      ->add_option("--max-itemsets", options.maxItemsets,
                   "stop counting a support once it passes N itemsets (default 1000000)")
      ->type_name("N");
  AddLabelOption(*command, options.label, "a column left out, as fpof takes it");
  AddIdOption(*command, options.ids, "a column left out, e.g. a record identifier (repeatable)");
  AddFieldOptions(*command, options.delimiter, options.missing,
                  "a field text that means a missing value, besides the empty field "
                  "(repeatable)");
  command->footer(
      "\nThe table is coded as fpof and otey code it. Standard output gets a Markdown table, one "
      "row per support from the highest: t (an itemset is frequent in t records or more), the "
      "frequent itemsets, the largest size, the itemsets the records contain together (the "
      "scoring work), the memory of the mined itemsets, and the count per size. fpof and otey "
      "--max-itemsets N pick the lowest support within N.\n");
  return command;
}

int RunSupports(const SupportsOptions& options) {
  CheckOptions(options);
  const std::vector<double> supports = ParseSupports(options.supports);
  const CsvTable table =
      ReadCsvRecords(options.input, CsvReadOptions(options.delimiter, options.missing));
  // One past the last column means that no label was given.
  size_t labelColumn = table.columns();
  if (!options.label.empty()) labelColumn = FindLabelColumn(table, options.label);
  const std::vector<size_t> columns = DetectionColumns(table, labelColumn, options.ids);
  // The method name passed is not "otey", so the warning about Otey's rounding is not given here,
  // although the counts also serve that method.
  PrintWarnings(TableWarnings(table, columns, "supports"));
  const CategoryCoding coding = CodeColumns(table, columns);
  const CodedMatrix items = ItemNumbers(coding);

  SupportReportOptions reportOptions;
  reportOptions.maxItemsets = static_cast<uint64_t>(options.maxItemsets);
  const SupportReport report = ReportSupports(ViewOf(items), supports, reportOptions);
  if (report.refusal.kind != RefusalKind::kNone) {
    throw ToolError(table.source + ": supports: " + Reason(report.refusal.message));
  }

  // An item is one value in one column, so equal texts in two columns count twice: columns with 2,
  // 3 and 4 values have 9 items.
  size_t distinctItems = 0;
  for (size_t j = 0; j < coding.categories.size(); ++j) distinctItems += coding.categories[j].size();
  // front() needs a row to exist; without one the count is shown as 0.
  const uint32_t withItems = report.rows.empty() ? 0 : report.rows.front().transactions;
  std::printf("%s: %zu records (%u with a value), %zu columns, %zu items (column = value)\n\n",
              table.source.c_str(), table.records(), withItems, columns.size(), distinctItems);
  std::printf("| support | t | itemsets | largest | contained | memory | per size |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  const SupportCount* lowestWithin = nullptr;
  bool anyItemset = false;
  for (const SupportCount& row : report.rows) {
    PrintRow(row, reportOptions.maxItemsets);
    // Rows run from the highest support down, so the last row within the limit overwrites the
    // earlier ones and is the lowest. The pointer refers into report.rows and is valid while
    // `report` lives.
    if (row.AtMost(reportOptions.maxItemsets)) lowestWithin = &row;
    // A row that was not mined to its end counts as having itemsets, whatever its own count says.
    // The warning below is thus kept for reports whose rows are all complete and empty.
    anyItemset = anyItemset || row.itemsets > 0 || row.outcome != Outcome::kComplete;
  }
  std::printf("\n");
  if (lowestWithin != nullptr) {
    std::printf("The lowest of these supports within %lld itemsets: %s (-s %s); fpof and otey "
                "--max-itemsets %lld find the lowest of all.\n",
                options.maxItemsets, ShortestDecimal(lowestWithin->minimumSupport).c_str(),
                ShortestDecimal(lowestWithin->minimumSupport).c_str(), options.maxItemsets);
  } else {
    std::printf("None of these supports stays within %lld itemsets.\n", options.maxItemsets);
  }
  if (!anyItemset && !report.rows.empty()) {
    DetectionResult none;  // what fpof would find at the lowest support asked
    // The list descends, so back() is the lowest support asked for; if it gives no itemset, the
    // higher ones give none either.
    PrintWarnings(ResultWarnings(table, coding, "fpof and otey", true, supports.back(), none));
  }
  return 0;
}

// Returns the lowest minimum support that stays within maxItemsets, or throws when the limit is
// below 1, the table is refused or no support fits. The choice is reported on standard error,
// apart from the method's own result.
double ChooseSupportWithin(const CodedMatrix& items, long long maxItemsets,
                           const std::string& source, const char* method) {
  if (maxItemsets < 1) {
    throw ToolError(std::string(method) + ": --max-itemsets: expected a count of 1 or more, got " +
                    std::to_string(maxItemsets));
  }
  const SupportChoice choice = ChooseMinimumSupport(ViewOf(items), static_cast<uint64_t>(maxItemsets));
  if (choice.refusal.kind != RefusalKind::kNone) {
    throw ToolError(source + ": " + method + ": " + Reason(choice.refusal.message));
  }
  if (!choice.found) {
    // Words how far the count got at support 1: past the memory budget, counted to the end and so
    // given exactly, or stopped at the limit and so given as "more than" that limit.
    const std::string found =
        choice.count.outcome == Outcome::kOverMemory
            ? "more frequent itemsets than " + Bytes(choice.count.memoryBudget) +
                  " of mining holds"
            : (choice.count.Complete() ? "" : "more than ") +
                  std::to_string(choice.count.Complete() ? choice.count.itemsets : uint64_t(maxItemsets)) +
                  " frequent itemsets";
    throw ToolError(source + ": " + method + ": --max-itemsets " + std::to_string(maxItemsets) +
                    ": even the minimum support 1 (an itemset in every record with a value) "
                    "gives " + found + "; allow more itemsets");
  }
  // The shortest text that reads back as the same double, so passing it to -s asks for exactly the
  // support chosen here.
  const std::string support = ShortestDecimal(choice.minimumSupport);
  std::fprintf(stderr,
               "%s: --max-itemsets %lld: minimum support %s (an itemset is frequent in %llu of "
               "the %u records with a value): %llu frequent itemset%s\n",
               method, maxItemsets, support.c_str(),
               static_cast<unsigned long long>(choice.count.threshold), choice.count.transactions,
               static_cast<unsigned long long>(choice.count.itemsets),
               choice.count.itemsets == 1 ? "" : "s");
  return choice.minimumSupport;
}
