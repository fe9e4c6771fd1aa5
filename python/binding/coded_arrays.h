// A fit's table as codes (entropy/coded_table.h), as a Python tuple of
// numpy arrays that a fitted estimator keeps (and pickles) in place of a
// copy of the caller's array, and back:
//
//   ("coded table", rows, columns, bytes, bases, nan_bytes, rotations, kept)
//       bytes: uint8, rows x columns in the blocks of coded_table.h;
//       bases: int32, nan_bytes: int16 and rotations: uint8, one per
//       column; kept: per column None (a byte column) or its float64
//       entries.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "entropy/coded_table.h"

namespace korvath_python {

namespace py = pybind11;

bool IsCodedTable(const py::object& table);

// Takes the table's arrays over, without copying them.
py::tuple CodedTableToPython(CodedTable&& coded);

// The table decoded, column-major. Throws ValueError naming `argument`
// when `table` is not such a tuple or its parts do not fit together.
std::vector<double> DecodedTable(const py::object& table, const char* argument);

}  // namespace korvath_python
