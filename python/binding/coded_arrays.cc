/*
 * Turns a CodedTable into a tuple of numpy arrays, and such a tuple back into doubles. On the way
 * out the large byte block changes owner without a copy, while the bases, NaN bytes and rotations
 * are copied. On the way back DecodedTable checks the tag and the array lengths, then builds a
 * view over the arrays for DecodeTable, which may still refuse the contents.
 */
#include "coded_arrays.h"

#include <pybind11/numpy.h>

#include <memory>
#include <string>

#include "numpy_arrays.h"

namespace korvath_python {

namespace {

constexpr const char* kTag = "coded table";

// A one-dimensional array of exactly `size` T, in place.
template <class T>
py::array_t<T, py::array::c_style> ArrayOf(const py::handle& values, size_t size,
                                           const std::string& what) {
  // ensure gives an empty object, not an exception, when the values do not convert, so that case
  // is tested along with the shape.
  const auto array = py::array_t<T, py::array::c_style>::ensure(values);
  if (!array || array.ndim() != 1 || static_cast<size_t>(array.size()) != size) {
    throw py::value_error(what + " must be a one-dimensional array of " + std::to_string(size) +
                          " entries");
  }
  return array;
}

}  // namespace

bool IsCodedTable(const py::object& table) {
  // The tuple test comes first because len and indexing could throw on other objects; the parts
  // after the tag are not examined here.
  return py::isinstance<py::tuple>(table) && py::len(table) == 8 &&
         py::isinstance<py::str>(table[py::int_(0)]) &&
         table[py::int_(0)].cast<std::string>() == kTag;
}

py::tuple CodedTableToPython(CodedTable&& coded) {
  const CodedTableView view = coded.View();
  const size_t size = static_cast<size_t>(view.rows) * view.columns;
  uint8_t* bytes = coded.Bytes();
  std::unique_ptr<uint8_t[]> block = coded.TakeBlock();
  // The capsule is made while the unique_ptr still owns the block, so the block is freed if making
  // it throws.
  py::capsule release(block.get(), [](void* owned) { delete[] static_cast<uint8_t*>(owned); });
  block.release();  // the capsule frees it from here on
  // With the capsule as its base, the array views the memory and keeps the block alive; the three
  // arrays below have no base, so numpy copies their data.
  const py::array_t<uint8_t> byteArray({static_cast<py::ssize_t>(size)}, {py::ssize_t{1}}, bytes,
                                       release);
  const py::array_t<int32_t> bases(view.columns, view.bases);
  const py::array_t<int16_t> nanBytes(view.columns, view.nanBytes);
  const py::array_t<uint8_t> rotations(view.columns, view.rotations);
  py::list kept;
  for (uint32_t j = 0; j < view.columns; ++j) {
    if (view.entries[j] == nullptr) {
      kept.append(py::none());
    } else {
      kept.append(ToNumpy(coded.TakeEntries(j)));
    }
  }
  return py::make_tuple(kTag, view.rows, view.columns, byteArray, bases, nanBytes, rotations,
                        kept);
}

std::vector<double> DecodedTable(const py::object& table, const char* argument) {
  const std::string name = argument;
  if (!IsCodedTable(table)) {
    throw py::value_error(name + " must be the (\"coded table\", ...) tuple a fit leaves");
  }
  const py::tuple parts = table.cast<py::tuple>();
  const uint32_t rows = parts[1].cast<uint32_t>();
  const uint32_t columns = parts[2].cast<uint32_t>();
  // Widened before multiplying: 100000 rows by 50000 columns is 5000000000, which does not fit in
  // 32 bits.
  const auto bytes = ArrayOf<uint8_t>(parts[3], static_cast<size_t>(rows) * columns,
                                      name + "'s bytes");
  const auto bases = ArrayOf<int32_t>(parts[4], columns, name + "'s bases");
  const auto nanBytes = ArrayOf<int16_t>(parts[5], columns, name + "'s NaN bytes");
  const auto rotations = ArrayOf<uint8_t>(parts[6], columns, name + "'s rotations");
  const py::list kept = parts[7].cast<py::list>();
  if (py::len(kept) != columns) {
    throw py::value_error(name + " must keep one entry per column, got " +
                          std::to_string(py::len(kept)) + " for " + std::to_string(columns));
  }
  // Keeps the float64 columns, which may be converted copies, alive until DecodeTable has read
  // them. When the vector grows, the handles move but the data the view points to stays put.
  std::vector<py::array_t<double, py::array::c_style>> copies;
  CodedTableView view;
  view.rows = rows;
  view.columns = columns;
  view.bytes = bytes.data();
  view.bases = bases.data();
  view.nanBytes = nanBytes.data();
  view.rotations = rotations.data();
  for (uint32_t j = 0; j < columns; ++j) {
    if (kept[j].is_none()) {
      view.entries.push_back(nullptr);
      continue;
    }
    copies.push_back(ArrayOf<double>(kept[j], rows, name + "'s column " + std::to_string(j)));
    view.entries.push_back(copies.back().data());
  }
  std::vector<double> decoded(static_cast<size_t>(rows) * columns);
  std::string why;
  if (!DecodeTable(view, decoded.data(), why)) {
    why.pop_back();  // the line break
    throw py::value_error(name + ": " + why);
  }
  return decoded;
}

}  // namespace korvath_python
