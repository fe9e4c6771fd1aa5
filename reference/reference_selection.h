// The outlier selection as first written, the reference that the fast one
// (core/flag_most_extreme.h) is held to: k literal passes over the records
// in index order, each flagging its first unflagged record and moving the
// flag to every later unflagged one whose score is strictly more extreme.
// For the tests and benchmarks only.
//
// Free of product code but for the direction type, so that tools/bench can
// build it into a tree from before the cores (--against an old commit).
#pragma once

#include <cstddef>
#include <cstdint>

#if __has_include("core/detector.h")
#include "core/detector.h"
#else
// A tree from before the detector contract has no direction type: the
// contract's, declared here.
enum class ScoreDirection { kNone, kLowerIsOutlying, kHigherIsOutlying };
#endif

namespace reference {

// REQUIRES: flags[0..n) all 0. k <= 0 flags nothing; passes beyond n find
// no unflagged record and flag nothing more.
void FlagByPasses(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                  int32_t* flags);

}  // namespace reference
