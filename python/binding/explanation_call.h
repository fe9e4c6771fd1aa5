// The call that explains records of a fit (explain/): the core's
// explanations in codes, as Python dicts that the package names with its
// codebook (_explanations.py).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvath_python {

namespace py = pybind11;

// One dict per record of `records` (from 0). `table` is the fit's table
// (Fortran-ordered float64, or the codes of coded_arrays.h), `flags`,
// `scores` and `picks` its results
// (scores and picks may be None), `learned` its itemsets for fpof and otey.
// The method "values" gives every method's per-column counts of the
// record's values (AVF's explanation without a score).
py::list ExplainRecords(const std::string& method, const py::object& table,
                        const py::object& flags, const py::object& scores,
                        const py::object& picks, const py::object& learned,
                        const std::vector<uint32_t>& records, size_t limit);

}  // namespace korvath_python
