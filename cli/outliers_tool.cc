/*
 * Turns a command line into one run of a detector, or hands it to the evaluate or supports
 * command. The method subcommands all write into one ToolOptions, which Run then checks, cheapest
 * checks first, before it reads and codes the table and calls the detector. Destinations are
 * opened before the detection and committed after it, so a run that fails in between commits none
 * of them. Errors travel up as ToolError to RunOutliersTool, which turns them into the message and
 * the exit status.
 */
#include "cli/outliers_tool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/codebook_output.h"
#include "cli/csv_table.h"
#include "cli/detection_columns.h"
#include "cli/detection_run.h"
#include "cli/evaluate_command.h"
#include "cli/evaluation.h"
#include "cli/explain_options.h"
#include "cli/label_column.h"
#include "cli/outlying_order.h"
#include "cli/output_file.h"
#include "cli/result_output.h"
#include "cli/run_warnings.h"
#include "cli/score_plot.h"
#include "cli/supports_command.h"
#include "cli/table_options.h"
#include "cli/thread_count.h"
#include "cli/tool_error.h"

namespace {

constexpr const char* kProgram = "korvath-outliers";
constexpr int kFailure = 2;

// One object is shared by all method subcommands, which works because a command line runs exactly
// one of them. The parser fills it through references; the Given flags are set after parsing, and
// Run may still fill in minimumSupport.
struct ToolOptions {
  std::string input = "-";
  // Signed, so that 0 and negative numbers reach the range check in Run and get its message with
  // the allowed range.
  long long k = 0;
  double minimumSupport = 0;
  std::string minimumSupportText;  // as given: read here, for a message that helps
  std::string delimiter = ",";
  std::vector<std::string> missing;  // --na
  std::vector<std::string> ids;      // --id
  bool log = false;
  bool quiet = false;
  std::string label;
  std::string outlierClass;
  // Tells an option given with an empty text, which Run refuses, from one that was not given.
  bool outlierClassGiven = false;
  std::string output;
  std::string matrixOutput;
  long long maxItemsets = 0;  // fpof and otey: choose the support (cli/supports_command.h)
  bool sort = false;          // the output from the most outlying record
  std::string plot;           // the score plot, .png or .svg (cli/score_plot.h)
  bool maxItemsetsGiven = false;
  bool explain = false;                   // --explain: every flagged record
  std::vector<long long> explainRecords;  // --explain-record N (from 1)
  std::string explainFormat = "text";
  bool explainFormatGiven = false;
  std::string threadsText;  // --threads as given; empty: the cores
};

constexpr const char* kFooter =
    "\nThe input is CSV with a header row (RFC 4180 quoting); every value is a category\n"
    "string and an empty field is a missing value. fpof and otey see each (column, value)\n"
    "pair as one item and a missing value as no item; avf, greedy and local-search code\n"
    "each column on its own, a missing value being one more category.\n"
    "Standard output (or --output) receives one line per record: record number (from 1),\n"
    "flag (1 = outlier) and, for fpof, otey and avf, the score. Lower scores are more\n"
    "outlying for fpof and avf, higher ones for otey. Exit status 2 on any error.\n";

// What the newer commands add to it.
constexpr const char* kComprexFooter =
    "comprex codes each column on its own, as avf does, and writes its score: the bits\n"
    "the record's encoding takes; higher scores are more outlying.\n";
constexpr const char* kEvaluateFooter =
    "comprex: CompreX, records that compress worst (higher scores are more outlying).\n"
    "evaluate: every method against a --label column: AP, ROC AUC, P@k and time.\n"
    "supports: how many frequent itemsets each minimum support gives.\n";

// Registers one method as a subcommand. The options are bound by reference, so the ToolOptions
// object must outlive the parse. Options a method cannot use are still registered, with a help
// text that says so; CheckMethodOptions refuses them later with a message that explains why.
void AddMethod(CLI::App& app, const MethodInfo& method, ToolOptions& options) {
  CLI::App* command = app.add_subcommand(method.name, method.description);
  AddInputOption(*command, options.input);
  command->add_option("-k,--outliers", options.k, "number of records to flag")
      ->required()
      ->type_name("K");
  // Taken by every method so that a method without a support can say so.
  command
      ->add_option("-s,--min-support", options.minimumSupportText,
                   method.itemsets ? "minimum support of a frequent itemset, a fraction of the "
                                     "records with at least one value (0.2 for 20 %)"
                                   : "(fpof and otey only)")
      ->type_name("F");
  AddFieldOptions(*command, options.delimiter, options.missing,
                  "a field text that means a missing value, besides the empty field "
                  "(repeatable, e.g. --na ? --na NA)");
  AddIdOption(*command, options.ids,
              "a column left out of the detection, e.g. a record identifier (repeatable)");
  AddLabelOption(*command, options.label,
                 "column left out of the detection and used to evaluate it");
  command
      ->add_option("--outlier-class", options.outlierClass,
                   "the --label value that counts as outlying (default: the rarest)")
      ->type_name("VALUE");
  command
      ->add_option("-o,--output", options.output,
                   "write the result CSV to FILE (only when the run succeeds)")
      ->type_name("FILE");
  command
      ->add_option("--write-matrix", options.matrixOutput,
                   "also write the numeric matrix handed to the module (CSV, no header)")
      ->type_name("FILE");
  command->add_flag("--log", options.log,
                    method.writesLog ? "write the method's run log into the current folder"
                                     : "switch the run log on (" + std::string(method.name) +
                                           " writes none)");
  command->add_flag("-q,--quiet", options.quiet, "discard the miner's progress lines");
  command->add_flag("--sort", options.sort,
                    "write the records from the most outlying to the least (the flagged first)");
  command
      ->add_option("--plot", options.plot,
                   "draw the sorted scores into FILE.png or FILE.svg with gnuplot: the cut at k "
                   "and, with --label, the outlier class marked")
      ->type_name("FILE");
  command
      ->add_option("--max-itemsets", options.maxItemsets,
                   method.itemsets ? "instead of -s: the lowest minimum support whose frequent "
                                     "itemsets number at most N (said on standard error)"
                                   : "(fpof and otey only)")
      ->type_name("N");
  AddExplainOptions(*command, options.explain, options.explainRecords, options.explainFormat);
  command
      ->add_option("--threads", options.threadsText,
                   "worker threads for counting, scoring and AVF (default: the cores); the "
                   "results are the same for every count")
      ->type_name("N");
  const bool newer = std::string(method.name) == "comprex";
  command->footer(newer ? std::string(kFooter) + kComprexFooter : std::string(kFooter));
}

// Four decimals, 0.5 giving "0.5000"; a NaN is spelled out, as printf would write it as a bare
// nan.
std::string Fraction(double value) {
  if (std::isnan(value)) return "undefined";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// Needs a run with --label: labelColumn must be a real column index, as the header is read with
// it, and inClass must hold one entry per record.
void PrintSummary(const MethodInfo& method, const CsvTable& table, size_t labelColumn,
                  const std::string& outlierClass, const std::vector<bool>& inClass,
                  const DetectionResult& result) {
  const Evaluation evaluation = EvaluateFlags(result.flags, inClass);
  std::fprintf(stderr, "%s: flagged %zu of %zu records in %.3f ms\n", method.name,
               evaluation.flagged, evaluation.records, result.milliseconds);
  std::fprintf(stderr, "outlier class: %s = \"%s\", %zu of %zu records\n",
               table.header[labelColumn].c_str(), outlierClass.c_str(), evaluation.classSize,
               evaluation.records);
  std::fprintf(stderr, "flagged in the outlier class: %zu of %zu\n", evaluation.hits,
               evaluation.flagged);
  std::fprintf(stderr, "precision at k: %s\nrecall at k: %s\n",
               Fraction(evaluation.precision).c_str(), Fraction(evaluation.recall).c_str());
  // Methods that only flag have direction kNone and no scores to rank, so the AUC line is left out
  // for them.
  if (result.direction != ScoreDirection::kNone) {
    const bool higher = result.direction == ScoreDirection::kHigherIsOutlying;
    const double auc = RocAuc(result.scores, inClass, higher);
    std::fprintf(
        stderr, "ROC AUC of the scores: %s (%s %s scores are more outlying)\n",
        std::isnan(auc) ? "undefined (a score is NaN or a class is empty)" : Fraction(auc).c_str(),
        higher ? "higher" : "lower", method.title);
  }
}

// What the options ask that this method cannot do, and the minimum support.
void CheckMethodOptions(const MethodInfo& method, ToolOptions& options) {
  // The support itself cannot be chosen here, because it depends on the coded table; Run fills it
  // in once the matrix exists. This branch only rules out a method without itemsets and a second,
  // competing -s.
  if (options.maxItemsetsGiven) {
    if (!method.itemsets) {
      throw ToolError(std::string("--max-itemsets: ") + method.name +
                      " takes no minimum support (only fpof and otey do)");
    }
    if (!options.minimumSupportText.empty()) {
      throw ToolError("--max-itemsets and -s/--min-support both choose the minimum support: "
                      "give one of them");
    }
  } else if (method.itemsets) {
    if (options.minimumSupportText.empty()) {
      throw ToolError(std::string(method.name) +
                      ": -s/--min-support is required: the minimum support, a fraction of the "
                      "records between 0 and 1 (0.2 for 20 %)");
    }
    char* end = nullptr;
    const double value = std::strtod(options.minimumSupportText.c_str(), &end);
    // The number must use up the whole text: for "0.2x" strtod stops at the x, so end falls short
    // of the end of the string.
    const bool whole = end == options.minimumSupportText.c_str() + options.minimumSupportText.size();
    // Written as a negated range test so that "nan", which strtod accepts, is refused too: both
    // comparisons with NaN are false. A percentage such as 20 fails the upper bound.
    if (!whole || !(value >= 0.0 && value <= 1.0)) {
      throw ToolError("-s/--min-support " + options.minimumSupportText +
                      ": expected a fraction of the records between 0 and 1 (0.2 for 20 %)");
    }
    options.minimumSupport = value;
  } else if (!options.minimumSupportText.empty()) {
    throw ToolError(std::string("-s/--min-support: ") + method.name +
                    " takes no minimum support (only fpof and otey do)");
  }
  if (!options.plot.empty()) {
    const std::string name = method.name;
    if (name == "greedy" || name == "local-search") {
      throw ToolError("--plot: " + name + " gives no scores to plot (fpof, otey, avf and "
                      "comprex do)");
    }
    // The format is not needed yet, and Run asks for it again when it draws; calling it here lets
    // a file name it rejects fail before the input is read.
    PlotFormatOf(options.plot);
  }
  if (options.log && !method.writesLog) {
    throw ToolError(std::string("--log: ") + method.name +
                    " writes no run log (fpof, otey, avf and greedy do)");
  }
}

CsvOptions ReadOptions(const ToolOptions& options) {
  return CsvReadOptions(options.delimiter, options.missing);
}

// Runs one method from checked options to written results. The order matters: option checks need
// no table, the k and label checks need the table but no coding, and destinations are opened only
// once all of these have passed. Problems are thrown as ToolError, so the return value is 0
// whenever it returns.
int Run(const MethodInfo& method, ToolOptions& options) {
  if (options.outlierClassGiven && options.label.empty()) {
    throw ToolError("--outlier-class needs --label COLUMN");
  }
  if (options.outlierClassGiven && options.outlierClass.empty()) {
    throw ToolError("--outlier-class: expected a value of the --label column, got an empty text");
  }
  CheckMethodOptions(method, options);
  const int threads = ParseThreadCount(options.threadsText);
  const CsvTable table = ReadCsvRecords(options.input, ReadOptions(options));

  // One past the last column stands for "no label". DetectionColumns receives this value too, and
  // it matches no real column.
  size_t labelColumn = table.columns();
  if (!options.label.empty()) labelColumn = FindLabelColumn(table, options.label);
  const std::vector<size_t> columns = DetectionColumns(table, labelColumn, options.ids);
  PrintWarnings(TableWarnings(table, columns, method.name));

  const int64_t records = static_cast<int64_t>(table.records());
  // Clamped at 0 before the conversion, as a negative bound would turn into a huge size_t and let
  // any k through. With a bound of 0 every k is refused.
  const size_t largest = static_cast<size_t>(std::max<int64_t>(method.largestK(records), 0));
  // The test for k < 1 comes first, so the conversion to unsigned sees positive values only. With
  // 435 records fpof allows 434, so -k 435 ends here.
  if (options.k < 1 || static_cast<unsigned long long>(options.k) > largest) {
    throw ToolError(table.source + ": -k " + std::to_string(options.k) +
                    " is out of range: " + method.name + " flags 1 to " + std::to_string(largest) +
                    " of the " + std::to_string(table.records()) + " records (lines " +
                    std::to_string(table.recordLines.front()) + " to " +
                    std::to_string(table.recordLines.back()) + ")");
  }

  // Read before the detection, so that a bad request costs no run; it needs the table.
  const ExplainRequest explain = ReadExplainOptions(method, table, options.explain,
                                                    options.explainRecords, options.explainFormat,
                                                    options.explainFormatGiven);
  const bool explaining = options.explain || !options.explainRecords.empty();

  std::string outlierClass;
  // Stays empty without --label, and the plot code below uses that to tell whether there is a
  // class to mark.
  std::vector<bool> inClass;
  if (!options.label.empty()) {
    outlierClass = ChooseOutlierClass(table, labelColumn, options.outlierClass);
    inClass.resize(table.records());
    for (size_t i = 0; i < table.records(); ++i) {
      inClass[i] = table.Cell(i, labelColumn) == outlierClass;
    }
  }

  // Empty without --write-matrix, and the checks and the opening below then pass over the
  // codebook.
  const std::string codebookPath =
      options.matrixOutput.empty() ? "" : CodebookPath(options.matrixOutput);
  // Opening a destination comes later, so a clash with the input is found while the input is still
  // untouched. SameFile also recognises another name for the same file, such as a symlink. A "-"
  // is a standard stream and not a path, so it is not compared.
  for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--output", options.output},
                                     {"--write-matrix", options.matrixOutput},
                                     {"--plot", options.plot},
                                     {"--write-matrix (its codebook)", codebookPath}}) {
    if (!path.empty() && path != "-" && options.input != "-" && SameFile(path, options.input)) {
      throw ToolError(table.source + ": " + option + " " + path +
                      " is the input file; write to another file");
    }
  }

  // Created before the run, so that an unwritable destination fails early.
  std::unique_ptr<OutputFile> output;
  std::unique_ptr<OutputFile> matrixOutput;
  if (!options.output.empty()) output = std::make_unique<OutputFile>(options.output);
  if (!options.matrixOutput.empty()) {
    matrixOutput = std::make_unique<OutputFile>(options.matrixOutput);
  }
  std::unique_ptr<OutputFile> plotOutput;
  if (!options.plot.empty()) plotOutput = std::make_unique<OutputFile>(options.plot);
  std::unique_ptr<OutputFile> codebookOutput;
  if (!codebookPath.empty()) {
    // Checked against the two other destinations before it is opened, because this path is derived
    // from the matrix path and the user never typed it.
    CheckCodebookPath(codebookPath, options.output, options.matrixOutput);
    codebookOutput = std::make_unique<OutputFile>(codebookPath);
  }

  const CategoryCoding coding = CodeColumns(table, columns);
  // The itemset methods see a record as a set of numbers, so equal codes in different columns must
  // become different items; ItemNumbers shifts them apart. The other methods take each column
  // separately and use the plain codes. With two categories in the first column, code 1 of the
  // second becomes item 3.
  const CodedMatrix matrix = method.itemsets ? ItemNumbers(coding) : coding.codes;

  // Replaces the default of 0. It has to wait for the matrix and come before RunOptions copies the
  // support.
  if (options.maxItemsetsGiven) {
    options.minimumSupport =
        ChooseSupportWithin(matrix, options.maxItemsets, table.source, method.name);
  }
  RunOptions run;
  run.k = static_cast<size_t>(options.k);
  run.minimumSupport = options.minimumSupport;
  run.log = options.log;
  run.quiet = options.quiet;
  run.threads = threads;
  run.source = table.source;
  LearnedItemsets learned;
  // The itemsets are collected only when an explanation will need them. The object lives in this
  // function because WriteExplanations reads it after the detection is over.
  if (explaining) run.learned = &learned;
  const DetectionResult result = RunDetection(method, matrix, run);
  const std::vector<std::string> resultWarnings =
      ResultWarnings(table, coding, method.name, method.itemsets, options.minimumSupport, result);
  PrintWarnings(resultWarnings);

  // The plot comes first because it depends on another program: if gnuplot fails, the error leaves
  // before the matrix and the result are committed.
  if (plotOutput) {
    ScorePlot plot;
    plot.method = method.title;
    // Keeps the part after the last slash: "data/votes.csv" gives "votes.csv". Without a slash
    // find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    plot.source = table.source.substr(table.source.find_last_of('/') + 1);
    plot.k = run.k;
    plot.inClass = inClass;
    if (!inClass.empty()) plot.outlierClass = table.header[labelColumn] + " = " + outlierClass;
    RunGnuplot(ScorePlotScript(result, plot, PlotFormatOf(options.plot)), plotOutput->stream(),
               options.plot);
    plotOutput->Commit();
  }
  if (matrixOutput) {
    WriteMatrixCsv(matrixOutput->stream(), matrix);
    if (codebookOutput) {
      // Takes the per-column codes even for an itemset method, whose matrix holds shifted item
      // numbers; the last argument tells the writer which kind of method it is.
      WriteCodebookCsv(codebookOutput->stream(), ValueNames(table, coding), coding.codes,
                       method.itemsets);
      codebookOutput->Commit();
    }
    matrixOutput->Commit();
  }
  // Standard output is opened only now, after the detection and the other files, so a failure up
  // to here leaves it empty.
  if (!output) output = std::make_unique<OutputFile>("-");
  // Without --sort no order is computed, and the null pointer below makes the writer keep the
  // records in table order.
  const std::vector<size_t> order = options.sort ? OutlyingOrder(result) : std::vector<size_t>();
  WriteResultCsv(output->stream(), result, options.sort ? &order : nullptr);
  output->Commit();
  // Printed after the commit, so the result is already in place when its summary appears.
  if (!options.label.empty()) {
    PrintSummary(method, table, labelColumn, outlierClass, inClass, result);
  }
  if (explaining) {
    ExplainRequest request = explain;
    // Which records are flagged is known only after the run, so --explain fills the list here.
    // With --explain-record alone the list read earlier is used as it is.
    if (options.explain) request.records = FlaggedRecords(result, explain.records);
    request.warnings = resultWarnings;
    WriteExplanations(stderr, request, method, ValueNames(table, coding), matrix, result, learned);
  }
  return 0;
}

}  // namespace

// Parses the arguments, then dispatches to one command. Parsing errors and run errors are caught
// separately, because only the former can also mean a request for help or the version, which is a
// success.
int RunOutliersTool(int argc, char** argv) {
  ToolOptions options;
  CLI::App app(
      "Flags the k most outlying records of a CSV table of categories, with the "
      "methods of the Korvath and Selbrin modules.",
      kProgram);
  app.require_subcommand(1);
  app.footer(std::string(kFooter) + kEvaluateFooter);
  for (const MethodInfo& method : Methods()) AddMethod(app, method, options);
  EvaluateOptions evaluateOptions;
  CLI::App* evaluate = AddEvaluateCommand(app, evaluateOptions);
  SupportsOptions supportsOptions;
  CLI::App* supports = AddSupportsCommand(app, supportsOptions);

  app.set_version_flag("--version", std::string(kProgram) + " " + KORVATH_VERSION);
  // Method names as users type them: FPOF, Local_Search.
  std::vector<std::string> arguments(argv, argv + argc);
  // Looks at the first argument that is not an option and stops there, so a later word such as a
  // file name is never rewritten. "Local_Search" becomes "local-search"; a word that matches no
  // subcommand keeps its spelling for the parser's message.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i].empty() || arguments[i][0] == '-') continue;
    std::string name = arguments[i];
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 on many platforms.
    for (char& c : name) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == name) arguments[i] = name;
    }
    break;
  }
  // These pointers refer into the strings of arguments, which must therefore stay alive and
  // unchanged until the parse is done.
  std::vector<char*> normalized;
  for (std::string& argument : arguments) normalized.push_back(argument.data());
  argc = static_cast<int>(normalized.size());
  argv = normalized.data();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // The parser reports --help and --version as exceptions with exit code 0; app.exit prints
    // their text and returns that 0.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help
    std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, error.what(), kProgram);
    return kFailure;
  }

  try {
    if (app.got_subcommand(evaluate)) {
      // Whether an option was given is asked of the parser, as a default value and the same value
      // typed by the user look alike in the options.
      evaluateOptions.sampleGiven = evaluate->count("--sample") > 0;
      evaluateOptions.seedsGiven = evaluate->count("--seeds") > 0;
      evaluateOptions.seedGiven = evaluate->count("--seed") > 0;
      // Parsed inside the try block, so that a bad thread count is reported like any other
      // ToolError.
      evaluateOptions.threads = ParseThreadCount(evaluateOptions.threadsText);
      return RunEvaluate(evaluateOptions);
    }
    if (app.got_subcommand(supports)) return RunSupports(supportsOptions);
    for (const MethodInfo& method : Methods()) {
      if (!app.got_subcommand(method.name)) continue;
      // The counts are taken from the subcommand that was used, since each subcommand has its own
      // copy of these options.
      options.outlierClassGiven = app.get_subcommand(method.name)->count("--outlier-class") > 0;
      options.maxItemsetsGiven = app.get_subcommand(method.name)->count("--max-itemsets") > 0;
      options.explainFormatGiven = app.get_subcommand(method.name)->count("--explain-format") > 0;
      return Run(method, options);
    }
  } catch (const ToolError& error) {
    // By now unwinding has destroyed the objects of the failed run, among them any OutputFile that
    // was not committed.
    std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    return kFailure;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", kProgram);
    return kFailure;
  }
  // Not reached after a successful parse, which requires a subcommand, and each registered one is
  // handled above; it gives the function a value on every path.
  return kFailure;
}
