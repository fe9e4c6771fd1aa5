// The call that scores other records against what a fit learned (FPOF,
// Otey, AVF): the table read in place and scored with the GIL released; a
// refusal raised as refusal_errors.h says.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

namespace korvath_python {

namespace py = pybind11;

// The method's own scores of the rows of `table` (Fortran-ordered float64)
// against `learned`, the "learned" entry of its fit (learned_arrays.h).
py::array_t<double> ScoreRecords(const std::string& method, const py::object& learned,
                                 const py::array& table);

}  // namespace korvath_python
