// Columns whose integers serve as codes as they are (AVF counts each
// column's values and cares for nothing else, so the fit need not recode
// them): written straight into the table the core reads, as doubles, in one
// pass over each column, whatever its integer or float type and stride.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <vector>

namespace korvath_python {

namespace py = pybind11;

struct AsIsColumn {
  py::array values;  // one-dimensional, `rows` entries, a numeric dtype
  size_t target;     // the column of the table it goes to
  // Set by the copy: every value a whole number strictly inside the
  // signed 32-bit range, so that the core reads it as a code of its own.
  bool codes = false;
};

// Copies every column into column `target` of the column-major `table`
// (`rows` rows) and sets its `codes`. Throws TypeError for a column of
// another dtype. REQUIRES: the GIL is held; it is released for the copy.
void CopyAsIsColumns(std::vector<AsIsColumn>& columns, size_t rows, double* table);

}  // namespace korvath_python
