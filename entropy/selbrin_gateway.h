// The Selbrin call, as mexFunction hands it over (mex_function.cc) and as
// the command-line tool calls it through the standalone host.
//
// Inputs: 0 the data matrix (real, dense, double; one record per row, one
// categorical attribute per column), 1 k, 2 the algorithm number (1 =
// LocalSearch, 2 = Greedy, 3 = Avf; anything else runs nothing), 3 the run-log
// switch (on when it truncates to exactly 1). Scalars are read from their
// first element, of any real numeric or logical class, truncated toward zero.
//
// Outputs: 0 the N x 1 flags (1 = outlier), 1 the 1 x 1 elapsed milliseconds
// of the method (0 when nothing ran), and for algorithm 3 only, 2 the N x 1
// AVF scores; of these, only the first max(nlhs, 1) are stored. A k above N
// or below 0 is reported by one printed line and gives all-zero flags (and
// scores) with the measured time.
//
// Fewer than four inputs, an unreadable scalar or a bad data matrix: the
// reason is printed, then the host error is raised, with no output set.
// Every other failure (memory included) raises the host error with its text
// after the call's objects are released. Nothing outlives the call.
#pragma once

#include <cstdint>

#include "host/mex_api.h"

class CategoricalDataSet;

// The detection methods a call dispatches to, by algorithm number.
struct SelbrinMethods {
  bool (*localSearch)(CategoricalDataSet&, uint32_t);  // 1
  bool (*greedy)(CategoricalDataSet&, uint32_t);       // 2
  bool (*avf)(CategoricalDataSet&, uint32_t);          // 3
};

// The call with the module's own methods.
void SelbrinGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// The same call with other methods in their place (the tests hold the
// module's methods to reference versions through it).
void SelbrinGatewayWith(const SelbrinMethods& methods, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* prhs[]);
