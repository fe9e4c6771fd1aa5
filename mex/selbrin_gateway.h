// The Selbrin call, as mexFunction hands it over (selbrin_mex_function.cc).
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
// or below 0 is reported by one printed line ("Selbrin: input 2 (k) must be
// between 0 and N ...") and gives all-zero flags (and scores) with the
// measured time.
//
// Fewer than four inputs, an unreadable scalar, a bad data matrix, an entry
// that is no code: the host error
// "Selbrin:badInput", no output set. Its text names the input by position
// and meaning ("input 2 (k) must be ...; got NaN"), says what was expected
// and what was given, and how to mend it where one call does.
// Every other failure (memory included) raises the host error with its text
// after the call's objects are released. Nothing outlives the call.
#pragma once

#include <cstdint>

#include "core/detector.h"
#include "host/mex_api.h"

// The call: reads the inputs, runs the detector of the algorithm number
// (entropy/selbrin_detectors.h) and stores its outputs.
void SelbrinGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The detectors a call dispatches to, by algorithm number.
struct SelbrinDetectors {
  Detector localSearch;  // 1
  Detector greedy;       // 2
  Detector avf;          // 3
};

// The same call with other detectors in their place (the tests hold the
// module's detectors to reference versions through it).
void SelbrinGatewayWith(const SelbrinDetectors& detectors, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* prhs[]);
