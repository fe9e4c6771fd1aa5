/*
 * Copies numeric numpy columns into a column-major table of doubles and learns in the same pass
 * whether each column's values can serve as codes. CopyAsIsColumns checks the shapes and has
 * Copier pick a typed copy function by dtype while the GIL is held. It then releases the GIL and
 * runs those functions over bands of rows. They hold raw pointers, so the arrays in `columns` must
 * stay alive until the copy ends.
 */
#include "as_is_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace korvath_python {

namespace {

// Strictly inside the 32-bit range, where the cores take entries as codes
// (entropy/value_code.h; INT32_MIN is NaN's code).
template <class T>
bool IsCode(T entry) {
  if constexpr (std::is_integral_v<T>) {
    if constexpr (sizeof(T) < sizeof(int32_t)) return true;
    // A large unsigned 64-bit value may turn negative in the first test, but the second compares
    // it in its own type: 2^64 - 1 becomes -1, passes the first and fails the second.
    return static_cast<int64_t>(entry) > INT32_MIN && entry <= static_cast<T>(INT32_MAX);
  } else {
    const double value = static_cast<double>(entry);
    // NaN fails the comparisons and an infinity fails one of the bounds, so neither counts as a
    // code; 3.0 does and 3.5 does not.
    return value > -2147483648.0 && value < 2147483648.0 && value == std::trunc(value);
  }
}

// One column's copy of rows [begin, end); clears `codes` at a value that is
// not a code.
using CopyRows = std::function<void(size_t begin, size_t end, bool& codes)>;

// Entries that lie side by side get their own loop over a typed pointer, which a compiler can
// vectorise; other strides are stepped in bytes.
template <class T>
CopyRows CopierOf(const py::array& values, double* out) {
  const char* base = static_cast<const char*>(values.data());
  const py::ssize_t stride = values.strides(0);
  if (stride == static_cast<py::ssize_t>(sizeof(T))) {
    const T* in = reinterpret_cast<const T*>(base);
    return [in, out](size_t begin, size_t end, bool& codes) {
      bool all = true;
      for (size_t i = begin; i < end; ++i) {
        out[i] = static_cast<double>(in[i]);
        // There is no early exit, because the remaining values must be copied even after one has
        // failed.
        all &= IsCode(in[i]);
      }
      codes = codes && all;
    };
  }
  return [base, stride, out](size_t begin, size_t end, bool& codes) {
    bool all = true;
    for (size_t i = begin; i < end; ++i) {
      const T entry = *reinterpret_cast<const T*>(base + stride * i);
      out[i] = static_cast<double>(entry);
      all &= IsCode(entry);
    }
    codes = codes && all;
  };
}

CopyRows Copier(const py::array& values, double* out) {
  const py::dtype type = values.dtype();
  if (type.equal(py::dtype::of<int8_t>())) return CopierOf<int8_t>(values, out);
  if (type.equal(py::dtype::of<int16_t>())) return CopierOf<int16_t>(values, out);
  if (type.equal(py::dtype::of<int32_t>())) return CopierOf<int32_t>(values, out);
  if (type.equal(py::dtype::of<int64_t>())) return CopierOf<int64_t>(values, out);
  if (type.equal(py::dtype::of<uint8_t>())) return CopierOf<uint8_t>(values, out);
  if (type.equal(py::dtype::of<uint16_t>())) return CopierOf<uint16_t>(values, out);
  if (type.equal(py::dtype::of<uint32_t>())) return CopierOf<uint32_t>(values, out);
  if (type.equal(py::dtype::of<uint64_t>())) return CopierOf<uint64_t>(values, out);
  if (type.equal(py::dtype::of<float>())) return CopierOf<float>(values, out);
  if (type.equal(py::dtype::of<double>())) return CopierOf<double>(values, out);
  throw py::type_error("a column read as it is must hold integers or floats, not " +
                       py::repr(type).cast<std::string>());
}

// Columns strided across a row-major block are copied a band of rows at a
// time, so that each band of the block is read once, not once per column.
constexpr size_t kBand = 2048;

}  // namespace

void CopyAsIsColumns(std::vector<AsIsColumn>& columns, size_t rows, double* table) {
  std::vector<CopyRows> copies;
  bool contiguous = true;
  for (AsIsColumn& column : columns) {
    if (column.values.ndim() != 1 || static_cast<size_t>(column.values.shape(0)) != rows) {
      throw py::value_error("a column read as it is must have one entry per record");
    }
    // The table is column-major: with 1000 rows, target 3 starts at element 3000.
    copies.push_back(Copier(column.values, table + column.target * rows));
    contiguous = contiguous && column.values.strides(0) == column.values.itemsize();
    column.codes = true;
  }
  py::gil_scoped_release release;
  std::vector<bool> codes(columns.size(), true);
  // Contiguous columns are copied whole. Otherwise 5000 rows go as [0, 2048), [2048, 4096) and
  // [4096, 5000).
  const size_t band = contiguous ? std::max<size_t>(rows, 1) : kBand;
  for (size_t begin = 0; begin < rows; begin += band) {
    const size_t end = std::min(rows, begin + band);
    for (size_t c = 0; c < copies.size(); ++c) {
      // An element of vector<bool> cannot bind to a bool&, hence the local; passing the old value
      // in keeps a failure from an earlier band.
      bool ok = codes[c];
      copies[c](begin, end, ok);
      codes[c] = ok;
    }
  }
  for (size_t c = 0; c < columns.size(); ++c) columns[c].codes = codes[c];
}

}  // namespace korvath_python
