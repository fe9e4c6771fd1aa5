/*
 * Runs one Korvath call from the host: it reads the scalar inputs, lets the chosen routine mine
 * and score the data matrix, and hands back up to three columns, namely flags, elapsed
 * milliseconds and scores. KorvathGateway only supplies the default mining budget. The other entry
 * point runs the whole body inside RunGuarded and passes the outcome to RaiseHostError afterwards,
 * when the body's locals are already gone.
 */
#include "itemsets/gateway/korvath_gateway.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "host/call_boundary.h"
#include "host/elapsed_timer.h"
#include "host/gateway_args.h"
#include "host/input_refused.h"
#include "host/scalar_input.h"
#include "itemsets/gateway/score_result.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/scoring/fpof_scoring.h"
#include "itemsets/scoring/otey_scoring.h"

namespace {

constexpr int kInputCount = 5;
constexpr int kOutputCount = 3;

mxArray* NewColumn(size_t rows) {
  return mxCreateNumericMatrix_730(rows, 1, mxDOUBLE_CLASS, mxREAL);
}

void RunKorvathCall(const GatewayArgs& args, uint64_t miningBudget) {
  // Comes before any read of prhs, because the reads below go up to prhs[4]. Inputs beyond the
  // fifth are accepted and ignored.
  if (args.nrhs < kInputCount) {
    RefuseInput("There must be at least %d input(s).\n", kInputCount);
  }
  const double minimumSupport = ReadScalar(args.prhs[1], "the minimum support");
  // A NaN threshold would mine at support 1 by accident.
  if (std::isnan(minimumSupport)) RefuseInput("%s cannot be NaN\n", "the minimum support");
  const int32_t k = ReadTruncatedInt(args.prhs[2], "k");
  const int32_t algorithm = ReadTruncatedInt(args.prhs[3], "the algorithm number");
  const int32_t logSwitch = ReadTruncatedInt(args.prhs[4], "the log switch");

  ScoreResult result;
  TessarAprioriDataProvider provider(&args);
  result.logEnabled = logSwitch == 1;

  ElapsedTimer timer;
  // Any other algorithm number runs no routine and is not refused; the outputs below are still
  // created.
  if (algorithm == 1 || algorithm == 2) {
    timer.Start();
    const bool ran = algorithm == 1 ? ScoreFPOF(result, provider, minimumSupport, k, miningBudget)
                                    : ScoreOtey(result, provider, minimumSupport, k, miningBudget);
    // A false return does not end the call: the word is printed and the outputs are still built.
    if (!ran) mexPrintf("error");
    timer.Stop();
  }

  // The host gives room for max(nlhs, 1) outputs; storing more corrupts it.
  const int stored = args.nlhs < 1 ? 1 : (args.nlhs < kOutputCount ? args.nlhs : kOutputCount);
  const size_t n = provider.GetMatrixView().rows;
  const bool produced = result.flags != nullptr && result.scores != nullptr;

  // A new numeric matrix starts as zeros, so a run without results gives the caller n zero flags.
  mxArray* flagsOut = NewColumn(n);
  if (produced) {
    double* flags = static_cast<double*>(mxGetData(flagsOut));
    for (size_t i = 0; i < n; ++i) flags[i] = static_cast<double>(result.flags[i]);
  }
  args.plhs[0] = flagsOut;
  // With nlhs = 2, stored is 2: flags and time are handed over and no score column is created.
  if (stored > 1) {
    mxArray* timeOut = mxCreateNumericMatrix_730(1, 1, mxDOUBLE_CLASS, mxREAL);
    *static_cast<double*>(mxGetData(timeOut)) = timer.Milliseconds();
    args.plhs[1] = timeOut;
  }
  if (stored > 2) {
    mxArray* scoresOut = NewColumn(n);
    if (produced) {
      double* scores = static_cast<double*>(mxGetData(scoresOut));
      for (size_t i = 0; i < n; ++i) scores[i] = result.scores[i];
    }
    args.plhs[2] = scoresOut;
  }
}

}  // namespace

void KorvathGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  KorvathGatewayWithBudget(nlhs, plhs, nrhs, prhs, DefaultMiningMemoryBudget());
}

void KorvathGatewayWithBudget(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                              uint64_t miningBudget) {
  const GatewayArgs args{nlhs, plhs, nrhs, prhs};
  const CallOutcome outcome =
      RunGuarded([&args, miningBudget] { RunKorvathCall(args, miningBudget); });
  RaiseHostError(outcome);
}
