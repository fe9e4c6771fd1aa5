/*
 * Measures the detection methods against a label column and prints a Markdown table of the
 * results. RunEvaluate checks the options, reads the CSV table and has MakeSetup fix the outlier
 * class, the columns and the seeds. For each seed it draws the rows, codes them once and hands the
 * codes to the chosen methods through RunMethod, which adds to each method's MethodFigures.
 * Printing comes after the last run, since the means need all the seeds. A method's refusal
 * becomes a row of the table, while a ToolError from any other step ends the command.
 */
#include "cli/evaluate_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "cli/detection_run.h"
#include "cli/evaluation.h"
#include "cli/label_column.h"
#include "cli/minority_sample.h"
#include "cli/table_options.h"
#include "cli/tool_error.h"
#include "coding/table_coding.h"

namespace {

// The rows of one evaluated table, viewed in place in the CSV table.
class RowSubset final : public CategoryTable {
 public:
  // Holds references only, so the table and the row list must outlive it. With rows {4, 7}, row 1
  // reads record 7 of the file.
  RowSubset(const CsvTable& table, const std::vector<size_t>& rows) : table_(table), rows_(rows) {}
  size_t CategoryRows() const override { return rows_.size(); }
  std::string_view CategoryCell(size_t row, size_t column) const override {
    return table_.Cell(rows_[row], column);
  }

 private:
  const CsvTable& table_;
  const std::vector<size_t>& rows_;
};

// The figures of one method over the seeds.
struct MethodFigures {
  const MethodInfo* method;
  std::vector<double> averagePrecision;
  std::vector<double> rocAuc;
  std::vector<double> precisionAtK;
  // A sum over the runs; PrintTable divides it by their number.
  double milliseconds = 0;
  bool fromPicks = false;
  bool flagsOnly = false;
  std::string refusal;  // the first refusal; no figures then
};

// What is evaluated: the class, and the tables the seeds give.
struct Setup {
  size_t labelColumn = 0;
  std::vector<size_t> columns;  // the columns the methods see
  std::vector<bool> inClass;    // per record of the file
  size_t classSize = 0;
  size_t sampledClass = 0;      // class records in each table
  std::vector<long long> seeds; // empty: the table as it is
};

// Three values a, b and c become "a", "b" and "c"; two are joined by the word and alone.
std::string Quoted(const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    text += (i == 0 ? "\"" : i + 1 == values.size() ? " and \"" : ", \"") + values[i] + "\"";
  }
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void CheckOptions(const EvaluateOptions& options) {
  if (options.label.empty()) throw ToolError("evaluate: --label COLUMN is required");
  const bool sampled = options.sampleGiven;
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too; the
  // minimum support below is tested the same way.
  if (sampled && !(options.sample > 0 && options.sample < 1)) {
    throw ToolError("evaluate: --sample: expected the share of the outlier class in each "
                    "table, a number between 0 and 1 (both excluded), got " +
                    Number(options.sample));
  }
  if (!sampled && (options.seedsGiven || options.seedGiven)) {
    throw ToolError("evaluate: --seeds and --seed need --sample F (without it the table is "
                    "used as it is, once)");
  }
  if (options.seeds < 1) {
    throw ToolError("evaluate: --seeds: expected a number of samples of 1 or more, got " +
                    std::to_string(options.seeds));
  }
  if (!(options.minimumSupport >= 0 && options.minimumSupport <= 1)) {
    throw ToolError("evaluate: --min-support: expected a fraction from 0 to 1, got " +
                    Number(options.minimumSupport));
  }
}

// The result follows the order of Methods(), not that of the command line, and a name given twice
// counts once: avf,fpof,avf yields fpof, then avf. No names means every method.
std::vector<const MethodInfo*> ChosenMethods(const std::vector<std::string>& names) {
  std::vector<const MethodInfo*> chosen;
  for (const MethodInfo& method : Methods()) {
    bool asked = names.empty();
    for (const std::string& name : names) asked = asked || name == method.name;
    if (asked) chosen.push_back(&method);
  }
  // The loop above passes over unknown names silently, so this one looks for them; a mistyped name
  // ends the command instead of shortening the table.
  for (const std::string& name : names) {
    bool known = false;
    for (const MethodInfo& method : Methods()) known = known || name == method.name;
    if (known) continue;
    std::string all;
    for (const MethodInfo& method : Methods()) all += (all.empty() ? "" : ", ") + std::string(method.name);
    throw ToolError("evaluate: --methods: no method named \"" + name + "\" (the methods are " +
                    all + ")");
  }
  return chosen;
}

Setup MakeSetup(const CsvTable& table, const EvaluateOptions& options,
                std::vector<std::string>& classes) {
  Setup setup;
  setup.labelColumn = FindLabelColumn(table, options.label);
  for (size_t j = 0; j < table.columns(); ++j) {
    if (j != setup.labelColumn) setup.columns.push_back(j);
  }
  classes.clear();
  if (options.outlierClasses.empty()) {
    classes.push_back(ChooseOutlierClass(table, setup.labelColumn, ""));
  }
  for (const std::string& asked : options.outlierClasses) {
    classes.push_back(ChooseOutlierClass(table, setup.labelColumn, asked));
  }
  setup.inClass.resize(table.records());
  for (size_t i = 0; i < table.records(); ++i) {
    // The flag is or-ed over the classes, so a value named twice still counts its records once in
    // classSize.
    for (const std::string& value : classes) {
      setup.inClass[i] = setup.inClass[i] || table.Cell(i, setup.labelColumn) == value;
    }
    setup.classSize += setup.inClass[i];
  }
  const size_t others = table.records() - setup.classSize;
  const std::string where = table.source + ": column " + std::to_string(setup.labelColumn + 1) +
                            " (" + table.header[setup.labelColumn] + ")";
  if (others == 0) {
    throw ToolError(where + ": every record is in the outlier class " + Quoted(classes) +
                    "; evaluate needs records outside it");
  }
  setup.sampledClass = setup.classSize;
  if (options.sampleGiven) {
    // The class cannot be sampled up: if the share asks for 50 records and the class has 20, all
    // 20 are taken and PrintHeading says so.
    setup.sampledClass = std::min(setup.classSize, SampledClassSize(others, options.sample));
    // A first seed of 5 with 3 samples gives 5, 6 and 7. Without --sample the list stays empty,
    // and RunEvaluate and PrintHeading take that to mean the table as it is.
    for (long long s = 0; s < options.seeds; ++s) setup.seeds.push_back(options.seed + s);
  }
  return setup;
}

void RunMethod(MethodFigures& figures, const CodedMatrix& matrix, const std::vector<bool>& inClass,
               size_t k, const EvaluateOptions& options, const std::string& source) {
  // A method that refused one table is not run on the later ones; PrintTable shows the refusal in
  // place of its figures, even those of earlier seeds.
  if (!figures.refusal.empty()) return;
  RunOptions run;
  run.k = k;
  run.minimumSupport = options.minimumSupport;
  run.quiet = options.quiet;
  run.threads = options.threads;
  run.source = source;
  try {
    const DetectionResult result = RunDetection(*figures.method, matrix, run);
    const RunMeasures measures = MeasureRun(result, inClass);
    // NaN is stored like any other value; MeanAndSpread then prints a dash for that figure.
    figures.averagePrecision.push_back(measures.averagePrecision);
    figures.rocAuc.push_back(measures.rocAuc);
    figures.precisionAtK.push_back(measures.precisionAtK);
    figures.fromPicks = measures.fromPicks;
    figures.flagsOnly = result.direction == ScoreDirection::kNone && result.picks.empty();
    figures.milliseconds += result.milliseconds;
  } catch (const ToolError& error) {
    // Kept as text rather than rethrown, so that the other methods still run. Exceptions of other
    // types pass through.
    figures.refusal = error.what();
  }
}

// "0.812 ± 0.101"; "–" when the method has no such figure.
std::string MeanAndSpread(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  // One NaN makes the whole sum NaN, so a single test finds a missing figure in any run.
  if (values.empty() || std::isnan(sum)) return "–";
  const double mean = sum / double(values.size());
  char text[64];
  // One value has no spread, and the division by n - 1 below would be by zero.
  if (values.size() == 1) {
    std::snprintf(text, sizeof text, "%.3f", mean);
    return text;
  }
  // The sample standard deviation, over n - 1: 0.7 and 0.9 have the mean 0.8 and squares adding up
  // to 0.02, which prints as 0.800 ± 0.141.
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  std::snprintf(text, sizeof text, "%.3f ± %.3f", mean,
                std::sqrt(squares / double(values.size() - 1)));
  return text;
}

std::string MethodName(const MethodInfo& method, const EvaluateOptions& options) {
  if (!method.itemsets) return method.name;
  char text[64];
  std::snprintf(text, sizeof text, "%s (min support %g)", method.name, options.minimumSupport);
  return text;
}

void PrintHeading(const CsvTable& table, const Setup& setup, const std::vector<std::string>& classes,
                  const EvaluateOptions& options) {
  const size_t others = table.records() - setup.classSize;
  std::printf("evaluate: %s, label %s, outlier class %s: %zu of %zu records\n\n",
              table.source.c_str(), table.header[setup.labelColumn].c_str(),
              Quoted(classes).c_str(), setup.classSize, table.records());
  if (setup.seeds.empty()) {
    std::printf("The table as it is; k = %zu (the outlier-class records).\n\n", setup.classSize);
    return;
  }
  // The share reached, not the one asked for: 95 other records and 5 of the class print as 5.0 %.
  const double share = double(setup.sampledClass) / double(others + setup.sampledClass);
  std::printf("Each table: the %zu other records and %zu of the outlier class (%.1f %%", others,
              setup.sampledClass, 100 * share);
  // The first test alone would also hold when the class has exactly as many records as the share
  // asks for, so the second one asks whether the class really fell short.
  if (setup.sampledClass == setup.classSize &&
      SampledClassSize(others, options.sample) > setup.classSize) {
    std::printf(": all of them, fewer than the share %g asks", options.sample);
  }
  std::printf("), seeds %lld to %lld; k = %zu (the outlier-class records).\n\n",
              setup.seeds.front(), setup.seeds.back(), setup.sampledClass);
}

void PrintTable(const std::vector<MethodFigures>& all, const Setup& setup,
                const EvaluateOptions& options) {
  std::printf("| method | AP | ROC AUC | P@k | ms per run |\n|---|---|---|---|---|\n");
  bool picks = false;
  std::string flagsOnly;
  for (const MethodFigures& figures : all) {
    const std::string name = MethodName(*figures.method, options);
    // Has to come before the division by runs below, which is zero for a method refused on its
    // first table. A method without a refusal has at least one run.
    if (!figures.refusal.empty()) {
      std::printf("| %s | refused: %s | | | |\n", name.c_str(), figures.refusal.c_str());
      continue;
    }
    const size_t runs = figures.precisionAtK.size();
    std::string ap = MeanAndSpread(figures.averagePrecision);
    if (figures.fromPicks) ap += " (picks)";
    picks = picks || figures.fromPicks;
    if (figures.flagsOnly) flagsOnly += (flagsOnly.empty() ? "" : ", ") + name;
    std::printf("| %s | %s | %s | %s | %.1f |\n", name.c_str(), ap.c_str(),
                MeanAndSpread(figures.rocAuc).c_str(),
                MeanAndSpread(figures.precisionAtK).c_str(),
                figures.milliseconds / double(runs));
  }
  std::printf("\nAP: average precision of the ranking by score (equal scores one step). "
              "P@k: the share of the outlier class among the k flagged records.");
  if (setup.seeds.size() > 1) std::printf(" Mean ± standard deviation over the seeds.");
  std::printf("\n");
  if (picks) {
    std::printf("greedy has no scores: its AP is over the order of its k picks, the records "
                "it does not pick ranked last; no ROC AUC.\n");
  }
  if (!flagsOnly.empty()) std::printf("%s: flags only, P@k alone.\n", flagsOnly.c_str());
}

}  // namespace

// CLI11 keeps references to the fields, so options must outlive the parsing. Only values are bound
// here: sampleGiven, seedsGiven, seedGiven and threads have to be filled in before RunEvaluate
// reads them.
CLI::App* AddEvaluateCommand(CLI::App& app, EvaluateOptions& options) {
  CLI::App* command = app.add_subcommand(
      "evaluate", "every method against a label: AP, ROC AUC, P@k and time, over sampled tables");
  AddInputOption(*command, options.input);
  AddLabelOption(*command, options.label, "the column that tells the outliers; required");
  // Takes one value per occurrence, so that a bare word after it can still be read as the input
  // file.
  command
      ->add_option("--outlier-class", options.outlierClasses,
                   "a --label value whose records are the outliers; repeat it for several "
                   "(default: the rarest value)")
      ->allow_extra_args(false)
      ->type_name("VALUE");
  command
      ->add_option("--sample", options.sample,
                   "keep every other record and sample the outlier class down to this share "
                   "of each table (default: the table as it is)")
      ->type_name("F");
  command->add_option("--seeds", options.seeds, "number of samples, seeds B, B+1, ... (default 10)")
      ->type_name("S");
  command->add_option("--seed", options.seed, "the first seed B (default 1)")->type_name("B");
  command
      ->add_option("--methods", options.methods,
                   "the methods to run, separated by commas (default: all)")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->type_name("LIST");
  command
      ->add_option("-s,--min-support", options.minimumSupport,
                   "minimum support for fpof and otey (default 0.3)")
      ->type_name("F");
  command->add_flag("-q,--quiet", options.quiet, "discard the miner's progress lines");
  command->add_option("--threads", options.threadsText, "worker threads for counting, scoring and AVF (default: the cores); the "
                   "results are the same for every count")
      ->type_name("N");
  return command;
}

int RunEvaluate(const EvaluateOptions& options) {
  // The options and the method names are checked before the input is read, so a mistake shows at
  // once even with a large table.
  CheckOptions(options);
  const std::vector<const MethodInfo*> methods = ChosenMethods(options.methods);
  const CsvTable table = ReadCsvRecords(options.input);
  std::vector<std::string> classes;
  const Setup setup = MakeSetup(table, options, classes);

  std::vector<MethodFigures> figures;
  for (const MethodInfo* method : methods) {
    figures.push_back(MethodFigures{method, {}, {}, {}, 0, false, false, {}});
  }
  // The 0 only makes the loop run once for the table as it is; no sampling uses it.
  const std::vector<long long> seeds = setup.seeds.empty() ? std::vector<long long>{0} : setup.seeds;
  for (long long seed : seeds) {
    std::vector<size_t> rows;
    if (setup.seeds.empty()) {
      for (size_t i = 0; i < table.records(); ++i) rows.push_back(i);
    } else {
      rows = SampleRecords(setup.inClass, setup.sampledClass, static_cast<uint64_t>(seed));
    }
    std::vector<bool> inClass(rows.size());
    // Renumbers the class flags to the drawn rows, because scores and flags come back per row of
    // this table: with rows {2, 5}, entry 1 is the flag of record 5.
    for (size_t i = 0; i < rows.size(); ++i) inClass[i] = setup.inClass[rows[i]];
    // Each table is coded once, from its own rows, and the item numbers are derived from that same
    // coding, so the methods of both kinds work on the same data.
    const CategoryCoding coding = CodeColumns(RowSubset(table, rows), setup.columns);
    const CodedMatrix items = ItemNumbers(coding);
    for (MethodFigures& method : figures) {
      RunMethod(method, method.method->itemsets ? items : coding.codes, inClass,
                setup.sampledClass, options, table.source);
    }
  }
  PrintHeading(table, setup, classes, options);
  PrintTable(figures, setup, options);
  // Buffered output may fail only when it is flushed, for instance on a full disk; ferror also
  // catches a write that failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw ToolError("standard output: cannot write the evaluation");
  }
  return 0;
}
