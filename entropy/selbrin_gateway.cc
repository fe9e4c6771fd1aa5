/*
 * Serves one host call: reads the scalars, loads the matrix, picks a method by number, times it
 * and copies its arrays into host matrices. RunSelbrinCall does this inside RunGuarded, and
 * RaiseHostError gets the outcome only once that has returned. The outputs are built even when no
 * method ran.
 */
#include "entropy/selbrin_gateway.h"

#include <algorithm>
#include <cstdint>

#include "entropy/avf.h"
#include "entropy/categorical_data_set.h"
#include "entropy/greedy.h"
#include "entropy/local_search.h"
#include "host/call_boundary.h"
#include "host/elapsed_timer.h"
#include "host/gateway_args.h"
#include "host/input_refused.h"
#include "host/scalar_input.h"

namespace {

// The host zero-fills the new matrix; flags and scores rely on that when there is no array to
// copy.
mxArray* NewDoubles(uint32_t rows, uint32_t columns) {
  return mxCreateNumericMatrix_730(rows, columns, mxDOUBLE_CLASS, mxREAL);
}

void RunSelbrinCall(const SelbrinMethods& methods, const GatewayArgs& args) {
  // Checked first, since the reads below go up to prhs[3].
  if (args.nrhs < 4) RefuseInput("There must be at least %d input(s).\n", 4);
  const int32_t k = ReadTruncatedInt(args.prhs[1], "k");
  const int32_t algorithm = ReadTruncatedInt(args.prhs[2], "the algorithm number");
  const int32_t logSwitch = ReadTruncatedInt(args.prhs[3], "the log switch");

  CategoricalDataSet dataSet;
  dataSet.Load(args);
  dataSet.logEnabled = logSwitch == 1;
  const uint32_t n = dataSet.recordCount;

  // A negative k arrives as a large unsigned number, which every method
  // refuses like any k above N.
  const uint32_t wanted = static_cast<uint32_t>(k);
  // Stays null for an unlisted number: the timer is then never started and no k message is
  // printed, but the outputs are still made.
  bool (*method)(CategoricalDataSet&, uint32_t) = nullptr;
  switch (algorithm) {
    case 1:
      method = methods.localSearch;
      break;
    case 2:
      method = methods.greedy;
      break;
    case 3:
      method = methods.avf;
      break;
    default:
      break;
  }
  ElapsedTimer timer;
  if (method != nullptr) {
    timer.Start();
    const bool ran = method(dataSet, wanted);
    timer.Stop();
    if (!ran) {
      // k is printed signed, so -1 shows as -1 and not as the 4294967295 handed to the method.
      mexPrintf("k must be between 0 and N (N = %u), got %d; nothing was computed\n", n, k);
    }
  }

  // The host has room for max(nlhs, 1) outputs only.
  const int outputs = std::min(algorithm == 3 ? 3 : 2, std::max(args.nlhs, 1));
  // Made even for nlhs = 0, which gives outputs = 1. Algorithm 3 with nlhs = 2 gives 2, and
  // algorithm 2 stops at 2 even for nlhs = 3.
  mxArray* flags = NewDoubles(n, 1);
  if (dataSet.flags != nullptr) {
    double* out = static_cast<double*>(mxGetData(flags));
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<double>(dataSet.flags[i]);
  }
  args.plhs[0] = flags;
  if (outputs >= 2) {
    mxArray* time = NewDoubles(1, 1);
    *static_cast<double*>(mxGetData(time)) = timer.Milliseconds();
    args.plhs[1] = time;
  }
  if (outputs >= 3) {
    mxArray* scores = NewDoubles(n, 1);
    if (dataSet.scores != nullptr) {
      std::copy(dataSet.scores.get(), dataSet.scores.get() + n,
                static_cast<double*>(mxGetData(scores)));
    }
    args.plhs[2] = scores;
  }
}

}  // namespace

void SelbrinGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  SelbrinGatewayWith(SelbrinMethods{LocalSearch, Greedy, Avf}, nlhs, plhs, nrhs, prhs);
}

void SelbrinGatewayWith(const SelbrinMethods& methods, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* prhs[]) {
  const GatewayArgs args{nlhs, plhs, nrhs, prhs};
  // The data set lives inside the guarded lambda, so it is destroyed before RaiseHostError is
  // reached.
  const CallOutcome outcome = RunGuarded([&methods, &args] { RunSelbrinCall(methods, args); });
  RaiseHostError(outcome);
}
