// The sums a group's description length is made of, so that the change one
// new pattern brings is a few terms, not a pass over the code table:
//
//   length = (U + P) log2 U - sum u log2 u - sum log2 u + sum cells
//
// over the P used patterns (u > 0) with U = sum u; the first two terms are
// the records' codes, the rest the code table (see feature_group.h).
#pragma once

#include <cmath>
#include <cstdint>

// A change in length counts as a gain only beyond this share of the length:
// smaller ones are the rounding of sums taken in another order.
constexpr double kRoundingShare = 1e-12;

struct CodeTableTotals {
  int64_t usage = 0;      // U
  int64_t used = 0;       // P
  double usageLogs = 0;   // sum u log2 u
  double logs = 0;        // sum log2 u
  double cells = 0;       // sum of the used patterns' cell lengths

  void Add(int64_t u, double cellsLength) {
    if (u <= 0) return;
    const double log = std::log2(static_cast<double>(u));
    usage += u;
    used += 1;
    usageLogs += static_cast<double>(u) * log;
    logs += log;
    cells += cellsLength;
  }

  double Length() const {
    if (usage == 0) return 0;
    return static_cast<double>(usage + used) * std::log2(static_cast<double>(usage)) -
           usageLogs - logs + cells;
  }
};
