/*
 * Checks a numpy table and describes it as a borrowed pointer with two 32-bit counts, copying
 * nothing. The number of dimensions is checked first, because shape(1) exists only for a table,
 * and the sizes are checked before they are narrowed.
 */
#include "numpy_arrays.h"

#include <string>

namespace korvath_python {

TableView ViewOfTable(const py::array& table, const char* argument) {
  const std::string name = argument;
  if (table.ndim() != 2) {
    throw py::value_error(name + " must be a two-dimensional table, got " +
                          std::to_string(table.ndim()) + " dimensions");
  }
  if (!table.dtype().equal(py::dtype::of<double>()) ||
      (table.flags() & py::array::f_style) == 0) {
    throw py::type_error(name + " must reach the core as a Fortran-ordered float64 array");
  }
  const py::ssize_t rows = table.shape(0);
  const py::ssize_t columns = table.shape(1);
  // A size of 4294967295 still passes; 4294967296 would become 0 in the casts below.
  if (rows > static_cast<py::ssize_t>(UINT32_MAX) || columns > static_cast<py::ssize_t>(UINT32_MAX)) {
    throw py::value_error(name + " has " + std::to_string(rows) + " records and " +
                          std::to_string(columns) + " columns; the cores take at most " +
                          std::to_string(UINT32_MAX) + " of each");
  }
  TableView view;
  view.values = static_cast<const double*>(table.data());
  view.rows = static_cast<uint32_t>(rows);
  view.columns = static_cast<uint32_t>(columns);
  return view;
}

}  // namespace korvath_python
