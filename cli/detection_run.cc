/*
 * Runs one detector on a coded table for the subcommands. A MethodInfo from the fixed table names
 * the detector function, RunOptions is carried over into the core's DetectorOptions, and the
 * matrix is passed as a view rather than a copy. A detector reports a refusal inside its result;
 * here that turns into a ToolError, so a caller that gets a result back need not ask Refused()
 * again.
 */
#include "cli/detection_run.h"

#include <cstdio>

#include "cli/tool_error.h"
#include "comprex/comprex_detector.h"
#include "core/text_sink.h"
#include "entropy/selbrin_detectors.h"
#include "itemsets/scoring/korvath_detectors.h"

namespace {

// The refusal's text on one line, without its line break.
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Breaks inside the text go too: evaluate puts the message into a single Markdown table row.
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

const std::array<MethodInfo, 6>& Methods() {
  // Static, so pointers to its entries, such as those evaluate keeps, stay valid between calls.
  static constexpr std::array<MethodInfo, 6> methods = {{
      {"fpof", "FPOF", DetectFpof, true, true, KorvathLargestK,
       "frequent-pattern outlier factor: records containing few frequent itemsets"},
      {"otey", "Otey", DetectOtey, true, true, KorvathLargestK,
       "Otey's method: records with many infrequent subsets of their values"},
      {"avf", "AVF", DetectAvf, false, true, SelbrinLargestK,
       "attribute value frequency: records made of rare values"},
      {"greedy", "greedy entropy", DetectGreedy, false, true, SelbrinLargestK,
       "greedy entropy search: the records whose removal lowers the entropy most"},
      {"local-search", "local-search entropy", DetectLocalSearch, false, false, SelbrinLargestK,
       "local-search entropy: exchanges outliers while the entropy of the rest falls"},
      {"comprex", "CompreX", DetectComprex, false, false, ComprexLargestK,
       "CompreX: records that compress worst under code tables of correlated column groups"},
  }};
  return methods;
}

TableView ViewOf(const CodedMatrix& matrix) {
  TableView view;
  view.values = matrix.values.data();
  view.rows = static_cast<uint32_t>(matrix.rows);
  view.columns = static_cast<uint32_t>(matrix.columns);
  return view;
}

DetectionResult RunDetection(const MethodInfo& method, const CodedMatrix& matrix,
                             const RunOptions& options) {
  const TableView table = ViewOf(matrix);

  // The detector options below hold the address of this sink, so it must live until the detector
  // has returned.
  StreamSink errors(stderr);
  DetectorOptions detector;
  detector.k = static_cast<int64_t>(options.k);
  detector.minimumSupport = options.minimumSupport;
  detector.log = options.log;
  detector.progress = options.quiet ? nullptr : &errors;
  detector.notices = &errors;
  detector.threads = options.threads;
  DetectionResult result;
  if (options.learned != nullptr && method.itemsets) {
    // The same run, keeping its itemsets.
    const bool fpof = method.detect == static_cast<Detector>(DetectFpof);
    // An itemset method other than fpof falls to DetectOtey here, so a third one in the table
    // would need its own branch.
    result = fpof ? DetectFpof(table, detector, options.learned)
                  : DetectOtey(table, detector, options.learned);
  } else {
    result = method.detect(table, detector);
  }
  if (result.Refused()) {
    std::string reason = OneLine(result.refusal.message);
    if (reason.empty()) reason = "the method refused the run";
    throw ToolError(options.source + ": " + method.name + ": " + reason);
  }
  return result;
}
