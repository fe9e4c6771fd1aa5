// The Korvath call: Korvath(data, minimumSupport, k, algorithm, logSwitch)
// returns [flags, milliseconds, scores].
//
//   data            real double matrix, one row per record; each positive
//                   entry, truncated, is an item (entries below 2^31)
//   minimumSupport  fraction of the non-empty transactions (not NaN)
//   k               the number of outliers to flag
//   algorithm       1 = FPOF (k lowest scores), 2 = Otey (k highest);
//                   anything else runs nothing
//   logSwitch       1 writes the method's run log into the current folder
//
// flags and scores are N x 1 (all zero when nothing ran or the method
// refused because k is not smaller than N, which prints "error"); the time
// is the method's wall-clock milliseconds. Only the first
// min(3, max(nlhs, 1)) outputs are stored.
//
// Bad inputs (fewer than five, an unreadable scalar, a bad data matrix, a
// support outside [0, 1], an entry of 2^31 or more, Otey over more than 66
// columns) raise the host error "Korvath:badInput", no output set. Its
// text names the input by position and meaning ("input 3 (k) must be ...;
// got NaN"), says what was expected and what was given, and how to mend it
// where one call does. Mining that would pass its memory budget
// (mining_memory_budget.h) raises the host error with a message that names
// the support and the level. The call keeps nothing: every call mines and
// scores from scratch.
#pragma once

#include <cstdint>

#include "host/mex_api.h"

void KorvathGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// The same call with the miner held to `miningBudget` bytes (0: the
// default budget).
void KorvathGatewayWithBudget(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                              uint64_t miningBudget);
