// What a fit learned, as a Python tuple of numbers and numpy arrays that a
// fitted estimator keeps (and pickles), and back:
//
//   ("itemsets", records, attributes, sizes, supports, items)
//       FPOF and Otey (itemsets/scoring/learned_itemsets.h); uint32, int32
//       and uint32 arrays.
//   ("value counts", records, offsets, codes, counts)
//       AVF (entropy/learned_value_counts.h); uint64, int32 and int32 arrays.
//
// Reading back converts the arrays and leaves every other check to the
// cores' scoring, which refuses what no fit gives.
#pragma once

#include <pybind11/pybind11.h>

#include "entropy/learned_value_counts.h"
#include "itemsets/scoring/learned_itemsets.h"

namespace korvath_python {

namespace py = pybind11;

py::tuple ItemsetsToPython(LearnedItemsets&& learned);
py::tuple ValueCountsToPython(LearnedValueCounts&& learned);

// Throw ValueError naming `argument` when `learned` is not such a tuple.
LearnedItemsets ItemsetsFromPython(const py::object& learned, const char* argument);
LearnedValueCounts ValueCountsFromPython(const py::object& learned, const char* argument);

}  // namespace korvath_python
