/*
 * Runs one detection from Python settings to a result dict. Detect checks the method name, ties
 * progress, signal checks, notices and the run log into DetectorOptions, and calls RunMethod with
 * the GIL released. With the GIL back, it raises a held exception or a refusal before building any
 * output. Decision then brings the three score directions to one, and Threshold finds the cut in
 * its result.
 */
#include "detection_call.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/detector.h"
#include "core/huge_pages.h"
#include "core/text_sink.h"
#include "comprex/comprex_detector.h"
#include "entropy/selbrin_detectors.h"
#include "itemsets/scoring/korvath_detectors.h"
#include "coded_arrays.h"
#include "entropy/coded_table.h"
#include "learned_arrays.h"
#include "numpy_arrays.h"
#include "pending_error.h"
#include "progress_lines.h"
#include "refusal_errors.h"
#include "runlog/folder_run_log.h"
#include "signal_interruption.h"

namespace korvath_python {

namespace {

// The detector's result and what it learned, if anything.
struct Run {
  DetectionResult result;
  // At most one of itemsets and counts is set: the first for fpof and otey, the second for avf.
  // With neither, Detect reports None as learned.
  std::unique_ptr<LearnedItemsets> itemsets;
  std::unique_ptr<LearnedValueCounts> counts;
  std::unique_ptr<CodedTable> codes;
};

// Runs the method's detector, and codes the table when keepCodes.
// REQUIRES: the GIL is not held.
Run RunMethod(const std::string& method, const TableView& table, const DetectorOptions& options,
              bool keepCodes) {
  Run run;
  // Made before the detector runs because DetectAvf takes it as an argument; without keepCodes
  // that argument is null.
  if (keepCodes) run.codes = std::make_unique<CodedTable>();
  if (method == "fpof" || method == "otey") {
    run.itemsets = std::make_unique<LearnedItemsets>();
    run.result = method == "fpof" ? DetectFpof(table, options, run.itemsets.get())
                                  : DetectOtey(table, options, run.itemsets.get());
  } else if (method == "avf") {
    run.counts = std::make_unique<LearnedValueCounts>();
    run.result = DetectAvf(table, options, run.counts.get(), run.codes.get());
  } else if (method == "greedy") {
    run.result = DetectGreedy(table, options);
  } else if (method == "comprex") {
    run.result = DetectComprex(table, options);
  } else {
    // local-search lands here. Detect has already refused unknown names, so a new method needs a
    // branch above as well as an entry in that check; otherwise it would run local search.
    run.result = DetectLocalSearch(table, options);
  }
  // AVF's counting pass has coded the table already.
  if (keepCodes && method != "avf" && !run.result.Refused()) {
    *run.codes = CodeTable(table, options.threads);
  }
  return run;
}

// Higher is more outlying, whatever the method's own direction.
std::vector<double> Decision(const DetectionResult& result) {
  // Fresh memory: on a large table its page faults cost as much as the
  // filling (core/huge_pages.h).
  std::vector<double> decision;
  decision.reserve(result.flags.size());
  // The advice belongs between reserve and resize: reserve provides the address, and resize writes
  // zeros and so touches the pages. The capacity is already there, so resize does not move the
  // block.
  PreferHugePages(decision.data(), decision.capacity() * sizeof(double));
  decision.resize(result.flags.size());
  // One loop per direction, each a plain vector loop.
  const size_t n = decision.size();
  switch (result.direction) {
    case ScoreDirection::kLowerIsOutlying:
      for (size_t i = 0; i < n; ++i) decision[i] = -result.scores[i];
      break;
    case ScoreDirection::kHigherIsOutlying:
      for (size_t i = 0; i < n; ++i) decision[i] = result.scores[i];
      break;
    case ScoreDirection::kNone:
      // Without scores the flags themselves serve, so the threshold becomes 1 as soon as one
      // record is flagged.
      for (size_t i = 0; i < n; ++i) decision[i] = result.flags[i];
      break;
  }
  return decision;
}

// Decisions 0.2, 0.9 and 0.7 with flags 0, 1 and 1 give 0.7. `number` separates flagged records
// that are all NaN from no flagged record at all, since both leave the starting infinity in place.
double Threshold(const std::vector<double>& decision, const std::vector<int32_t>& flags) {
  double threshold = std::numeric_limits<double>::infinity();
  bool flagged = false;
  bool number = false;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] == 0) continue;
    flagged = true;
    if (std::isnan(decision[i])) continue;
    number = true;
    threshold = std::min(threshold, decision[i]);
  }
  return flagged && !number ? std::numeric_limits<double>::quiet_NaN() : threshold;
}

}  // namespace

py::dict Detect(const std::string& method, const py::array& table,
                const DetectionSettings& settings) {
  if (method != "fpof" && method != "otey" && method != "avf" && method != "greedy" &&
      method != "local-search" && method != "comprex") {
    throw py::value_error("no method named \"" + method + "\"");
  }
  const TableView view = ViewOfTable(table, "X");
  // pending and notices are declared before the objects built with them, so they are destroyed
  // later. options holds plain pointers to these locals, which must last until RunMethod returns.
  PendingError pending;
  StringSink notices;
  std::unique_ptr<ProgressLines> progress;
  if (!settings.progress.is_none()) {
    progress = std::make_unique<ProgressLines>(settings.progress, pending);
  }
  SignalInterruption interruption(settings.check, pending);
  std::unique_ptr<FolderRunLog> folderLog;
  if (!settings.logFolder.is_none()) {
    folderLog = std::make_unique<FolderRunLog>(settings.logFolder.cast<std::string>(), &notices);
  }
  DetectorOptions options;
  options.k = settings.k;
  options.minimumSupport = settings.minimumSupport;
  options.log = settings.log;
  options.progress = progress.get();
  options.notices = &notices;
  options.runLog = folderLog.get();
  options.miningBudget = settings.miningBudget;
  options.interruption = &interruption;
  options.threads = settings.threads;

  Run run;
  {
    // The inner scope ends, taking the GIL back, before the code below touches Python objects
    // again.
    py::gil_scoped_release release;
    run = RunMethod(method, view, options, settings.keepCodes);
  }
  if (progress) progress->Finish();
  // A handler's exception first: it is why the run stopped, or a failure of
  // the caller's own code (a logging handler) that must not pass unseen.
  pending.RaiseIfHeld();
  DetectionResult& result = run.result;
  if (result.Refused()) RaiseRefusal(result.refusal, settings.kSource, pending);

  py::dict out;
  std::vector<double> decision = Decision(result);
  // Must come before the moves below, which hand the decision and flag vectors over.
  out["threshold"] = Threshold(decision, result.flags);
  out["decision"] = ToNumpy(std::move(decision));
  out["flags"] = ToNumpy(std::move(result.flags));
  // The casts to py::object give both branches of the conditional one type.
  out["scores"] = result.direction == ScoreDirection::kNone
                      ? py::object(py::none())
                      : py::object(ToNumpy(std::move(result.scores)));
  out["picks"] = method == "greedy" ? py::object(ToNumpy(std::move(result.picks)))
                                    : py::object(py::none());
  out["milliseconds"] = result.milliseconds;
  out["frequent_itemsets"] = result.frequentItemsets;
  out["largest_itemset"] = result.largestItemset;
  if (run.itemsets) {
    out["learned"] = ItemsetsToPython(std::move(*run.itemsets));
  } else if (run.counts) {
    out["learned"] = ValueCountsToPython(std::move(*run.counts));
  } else {
    out["learned"] = py::none();
  }
  out["notices"] = py::bytes(notices.Text());  // file names may be any bytes
  out["codes"] = run.codes ? py::object(CodedTableToPython(std::move(*run.codes)))
                           : py::object(py::none());
  return out;
}

}  // namespace korvath_python
