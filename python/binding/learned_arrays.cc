/*
 * Moves what a fit learned out to Python as tagged tuples and reads such tuples back. On the way
 * out the vectors are moved into numpy arrays, which uses up the struct passed in. On the way in
 * the tag and length are checked first, then each array is converted and copied, so the result
 * holds no reference to Python data. Entries are read by position, so a change to one direction
 * needs the same change in the other.
 */
#include "learned_arrays.h"

#include <pybind11/numpy.h>

#include <string>
#include <vector>

#include "numpy_arrays.h"

namespace korvath_python {

namespace {

// The entries of a one-dimensional array, converted to T.
template <class T>
std::vector<T> VectorOf(const py::handle& values, const std::string& what) {
  // ensure gives an empty array instead of throwing when the conversion fails, hence the test
  // before ndim. With forcecast an array of another number type is converted to T rather than
  // refused.
  const auto array = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(values);
  if (!array || array.ndim() != 1) throw py::value_error(what + " must be a one-dimensional array");
  return std::vector<T>(array.data(), array.data() + array.size());
}

py::tuple Unpack(const py::object& learned, const char* tag, size_t size, const std::string& what) {
  // The order of the tests matters: an empty tuple fails on its length before entry 0 is read. The
  // length counts the tag, so three arrays and two numbers make 6.
  if (!py::isinstance<py::tuple>(learned) || py::len(learned) != size ||
      !py::isinstance<py::str>(learned[py::int_(0)]) ||
      learned[py::int_(0)].cast<std::string>() != tag) {
    throw py::value_error(what + " must be the (\"" + tag + "\", ...) tuple a fit leaves");
  }
  return learned.cast<py::tuple>();
}

}  // namespace

py::tuple ItemsetsToPython(LearnedItemsets&& learned) {
  return py::make_tuple("itemsets", learned.records, learned.attributes,
                        ToNumpy(std::move(learned.sizes)), ToNumpy(std::move(learned.supports)),
                        ToNumpy(std::move(learned.items)));
}

py::tuple ValueCountsToPython(LearnedValueCounts&& learned) {
  return py::make_tuple("value counts", learned.records, ToNumpy(std::move(learned.offsets)),
                        ToNumpy(std::move(learned.codes)), ToNumpy(std::move(learned.counts)));
}

LearnedItemsets ItemsetsFromPython(const py::object& learned, const char* argument) {
  const std::string what = argument;
  const py::tuple parts = Unpack(learned, "itemsets", 6, what);
  LearnedItemsets result;
  result.records = parts[1].cast<uint32_t>();
  result.attributes = parts[2].cast<uint32_t>();
  result.sizes = VectorOf<uint32_t>(parts[3], what + " sizes");
  result.supports = VectorOf<int32_t>(parts[4], what + " supports");
  result.items = VectorOf<uint32_t>(parts[5], what + " items");
  return result;
}

LearnedValueCounts ValueCountsFromPython(const py::object& learned, const char* argument) {
  const std::string what = argument;
  const py::tuple parts = Unpack(learned, "value counts", 5, what);
  LearnedValueCounts result;
  result.records = parts[1].cast<uint32_t>();
  result.offsets = VectorOf<uint64_t>(parts[2], what + " offsets");
  result.codes = VectorOf<int32_t>(parts[3], what + " codes");
  result.counts = VectorOf<int32_t>(parts[4], what + " counts");
  return result;
}

}  // namespace korvath_python
