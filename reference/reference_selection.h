// The outlier selection as first written, the reference that the fast one
// (core/flag_most_extreme.h) is held to: k literal passes over the records
// in index order, each flagging its first unflagged record and moving the
// flag to every later unflagged one whose score is strictly more extreme.
// For the tests and benchmarks only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/detector.h"

namespace reference {

// REQUIRES: flags[0..n) all 0. k <= 0 flags nothing; passes beyond n find
// no unflagged record and flag nothing more.
void FlagByPasses(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                  int32_t* flags);

}  // namespace reference
