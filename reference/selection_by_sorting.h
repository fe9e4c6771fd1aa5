// Two more ways to the flags of the k passes (reference_selection.h), for
// measuring what the choice costs against the passes' k x N steps: one sort
// of the non-NaN records, and a partial sort that orders only the k most
// extreme. Each pass then takes its first unflagged record when that one
// scores NaN (nothing replaces a NaN candidate), and otherwise the next
// record of the order: most extreme first, ties (-0 and +0 included) by
// index. For the benchmarks only; the tests hold the product to the passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reference/reference_selection.h"

namespace reference {

// Same contract as FlagByPasses. O(N log N).
void FlagBySorting(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                   int32_t* flags);
// Same contract as FlagByPasses. O(N + k log k).
void FlagByPartialSort(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                       int32_t* flags);

}  // namespace reference
