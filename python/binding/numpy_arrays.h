// The binding's numpy arrays: vectors the cores filled handed to Python
// without a copy (the array owns the vector), and the checks on a table the
// Python side passes in, which the cores read in place.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/table_view.h"

namespace korvath_python {

namespace py = pybind11;

// A one-dimensional array over `values`, which it takes over.
template <class T>
py::array_t<T> ToNumpy(std::vector<T>&& values) {
  std::unique_ptr<std::vector<T>> owned(new std::vector<T>(std::move(values)));
  py::capsule release(owned.get(), [](void* vector) { delete static_cast<std::vector<T>*>(vector); });
  std::vector<T>* held = owned.release();  // the capsule frees it from here on
  return py::array_t<T>({static_cast<py::ssize_t>(held->size())}, {static_cast<py::ssize_t>(sizeof(T))},
                        held->data(), release);
}

// The table view of `table`, which must be a two-dimensional,
// Fortran-ordered float64 array (the Python side makes it one); the array
// must stay alive while the view is used. Throws ValueError or TypeError
// naming `argument` otherwise.
TableView ViewOfTable(const py::array& table, const char* argument);

}  // namespace korvath_python
