// The calls that code a pandas DataFrame for the cores, through the coding
// the command-line tool uses (coding/): the Python side hands every column
// over as one of
//
//   ("strings", cells, missing)     an object array of the cells (each
//                                   taken as its str(); an empty string is
//                                   missing, as an empty CSV field) and a
//                                   boolean array of the missing ones
//   ("keys", keys, missing, names)  int64 keys (integers, booleans,
//                                   dictionary codes) coded as their names:
//                                   names[key], or the key in decimal when
//                                   names is None; missing: None or booleans
//   ("as_is", values)               integers that serve as codes as they are
//                                   (AVF only: as_is_columns.h)
//
// and receives the table the core reads (Fortran-ordered float64): the
// per-column codes, or with `items` Korvath's item numbers.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace korvath_python {

namespace py = pybind11;

// Codes the columns of a fit: returns (table, categories), categories[j]
// the list of column j's category strings, code c at entry c - 1, or None
// for a column read as it is. An "as_is" column whose values are not all
// codes is coded as keys instead, and gets its categories.
py::tuple CodeFrame(const py::list& columns, bool items);

// Codes the columns of other records with a fit's `categories`: a category
// keeps its code, a missing value is 0, a category the fit did not see is no
// item (with `items`) or a code of its own; a column whose categories are
// None is read as it is.
py::array_t<double> CodeFrameWith(const py::list& columns, const py::list& categories,
                                  bool items);

}  // namespace korvath_python
