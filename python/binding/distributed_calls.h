// The calls of korvath_outliers.distributed: what a Dask worker runs over
// its block of rows (counts as bytes, merged by addition, scores and flags
// against the global counts and cut) and the driver's miner, which makes
// each level's candidates from the merged counts. Thin wrappers over the
// cores (entropy/partition_value_counts.h,
// itemsets/scoring/partition_itemset_counts.h,
// itemsets/scoring/partition_itemset_scoring.h,
// itemsets/scoring/count_distribution_miner.h, core/partition_extremes.h);
// the GIL is released while they count.
#pragma once

#include <pybind11/pybind11.h>

namespace korvath_python {

void DefineDistributedCalls(pybind11::module_& module);

}  // namespace korvath_python
