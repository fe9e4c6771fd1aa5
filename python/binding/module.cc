// korvath_outliers._core: the package's door to the cores. Four calls, each
// a thin wrapper (the Python side checks the arguments and makes the
// tables): detect (detection_call.h), score (record_scoring_call.h),
// code_frame and code_frame_with (frame_coding_call.h); and the calls of
// korvath_outliers.distributed (distributed_calls.h).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "detection_call.h"
#include "distributed_calls.h"
#include "explanation_call.h"
#include "frame_coding_call.h"
#include "record_scoring_call.h"

namespace py = pybind11;
using namespace korvath_python;

// The name _core must match the file name of the extension module, because the macro builds from
// it the init function that the interpreter looks up on import.
PYBIND11_MODULE(_core, module) {
  module.doc() = "The compiled door of korvath_outliers to the Korvath and Selbrin cores.";
  // A lambda stands between because Detect takes one settings struct, while Python passes separate
  // arguments. The py::arg names are matched to the lambda's parameters by position, so both lists
  // must change together. Everything after k can be given by keyword only.
  module.def(
      "detect",
      [](const std::string& method, const py::array& table, int64_t k, const std::string& kSource,
         double minimumSupport, bool log, py::object logFolder, uint64_t miningBudget,
         py::object progress, py::object check, int threads, bool keepCodes) {
        DetectionSettings settings;
        settings.k = k;
        settings.kSource = kSource;
        settings.minimumSupport = minimumSupport;
        settings.log = log;
        // The lambda holds its own references to the Python objects, so they are moved on and not
        // counted twice.
        settings.logFolder = std::move(logFolder);
        settings.miningBudget = miningBudget;
        settings.progress = std::move(progress);
        settings.check = std::move(check);
        settings.threads = threads;
        settings.keepCodes = keepCodes;
        return Detect(method, table, settings);
      },
      py::arg("method"), py::arg("table"), py::arg("k"), py::kw_only(),
      py::arg("k_source") = "", py::arg("min_support") = 0.0, py::arg("log") = false,
      py::arg("log_dir") = py::none(), py::arg("memory_budget") = 0,
      py::arg("progress") = py::none(), py::arg("check") = py::none(), py::arg("threads") = 1,
      py::arg("keep_codes") = false,
      "Runs a detector on a Fortran-ordered float64 table; returns a dict of its results.");
  // Bound directly: an exception thrown in the function, such as py::value_error, is turned into
  // the Python one by pybind11.
  module.def("score", &ScoreRecords, py::arg("method"), py::arg("learned"), py::arg("table"),
             "Scores the rows of a table against what a fit learned.");
  module.def("explain", &ExplainRecords, py::arg("method"), py::arg("table"), py::arg("flags"),
             py::arg("scores"), py::arg("picks"), py::arg("learned"), py::arg("records"),
             py::arg("limit"), "Explains records of a fit in codes; returns a list of dicts.");
  // items has no default and follows kw_only, so a call must spell it out, as in
  // code_frame(columns, items=True).
  module.def("code_frame", &CodeFrame, py::arg("columns"), py::kw_only(), py::arg("items"),
             "Codes the described columns of a fit; returns (table, categories).");
  module.def("code_frame_with", &CodeFrameWith, py::arg("columns"), py::arg("categories"),
             py::kw_only(), py::arg("items"),
             "Codes the described columns of other records with a fit's categories.");
  // Receives the same module object, so what it defines can sit in _core beside the calls above.
  DefineDistributedCalls(module);
}
