// Adding one itemset's term to the sum of every row that contains it, the
// rows given as a bit set (itemset_bitset_walk.h): the inner loop of FPOF.
// Where the processor has AVX2, 64 rows are added four at a time under a
// mask, a row outside the set adding +0.0, which leaves its sum's bits
// unchanged (the sums are never -0.0); elsewhere one row at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Adds `term` to sums[64 w + b] for every bit b set in words[w], w in
// [lo, hi), each sum once per call, so that terms added call after call
// arrive at each sum in call order.
// REQUIRES: every sum and the term are +0.0 or above (no NaN).
using RowTermAdder = void (*)(double* sums, const uint64_t* words, size_t lo, size_t hi,
                              double term);

// The fastest adder the processor runs (all give the same bits).
RowTermAdder FastestRowTermAdder();
// The one-row-at-a-time adder, for any processor.
void AddTermToRows(double* sums, const uint64_t* words, size_t lo, size_t hi, double term);
