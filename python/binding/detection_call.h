// The call that runs one detector for the package: the table read in
// place, the GIL released while the core runs (its progress lines, signal
// checks and run logs reaching Python meanwhile), and the result handed
// back as numpy arrays; a refusal raised as refusal_errors.h says.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace korvath_python {

namespace py = pybind11;

struct DetectionSettings {
  int64_t k = 0;
  std::string kSource;            // the argument k came from, for its refusal
  double minimumSupport = 0.0;    // FPOF and Otey
  bool log = false;
  py::object logFolder;           // None (the current folder), or its path as bytes
  uint64_t miningBudget = 0;      // bytes; 0: the core's default
  py::object progress;            // callable(line), or None: no progress lines
  py::object check;               // callable() asked at every signal check, or None
  int threads = 1;                // DetectorOptions::threads
  bool keepCodes = false;         // hand the table back as codes
};

// Runs `method` ("fpof", "otey", "avf", "greedy" or "local-search") on
// `table` (Fortran-ordered float64: numpy_arrays.h). Returns a dict:
//   flags              int32 array, 1 = outlier
//   scores             the method's float64 scores, or None
//   decision           float64, higher is more outlying: the scores
//                      negated where lower is outlying, the flags for the
//                      methods without scores
//   threshold          the lowest decision of a flagged record (NaNs left
//                      out; inf when none is flagged, NaN when all are NaN)
//   picks              greedy: the flagged records (from 0) in the order it
//                      picked them (uint32); else None
//   milliseconds       the core's own time
//   frequent_itemsets, largest_itemset   FPOF and Otey, else 0
//   learned            what scoring other records takes (learned_arrays.h),
//                      or None (greedy, local search)
//   notices            the core's notices (a run log it could not write), as
//                      bytes: they hold file names
//   codes              with keepCodes, the table as codes (coded_arrays.h):
//                      AVF's counting pass makes them, CodeTable the
//                      others'; else None
py::dict Detect(const std::string& method, const py::array& table,
                const DetectionSettings& settings);

}  // namespace korvath_python
