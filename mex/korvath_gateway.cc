#include "mex/korvath_gateway.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/text_sink.h"
#include "host/call_boundary.h"
#include "host/data_matrix.h"
#include "host/gateway_args.h"
#include "host/input_refused.h"
#include "host/mex_door.h"
#include "host/scalar_input.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/scoring/korvath_detectors.h"

namespace {

constexpr int kInputCount = 5;
constexpr int kOutputCount = 3;

void RunKorvathCall(const GatewayArgs& args, uint64_t miningBudget) {
  if (args.nrhs < kInputCount) {
    RefuseInput("There must be at least %d input(s).\n", kInputCount);
  }
  const double minimumSupport = ReadScalar(args.prhs[1], "the minimum support");
  // A NaN threshold would mine at support 1 by accident.
  if (std::isnan(minimumSupport)) RefuseInput("%s cannot be NaN\n", "the minimum support");
  const int32_t k = ReadTruncatedInt(args.prhs[2], "k");
  const int32_t algorithm = ReadTruncatedInt(args.prhs[3], "the algorithm number");
  const int32_t logSwitch = ReadTruncatedInt(args.prhs[4], "the log switch");
  const TableView table = ReadDataMatrix(args);

  StreamSink progress(stdout);
  HostConsoleSink console;
  DetectorOptions options;
  options.k = k;
  options.minimumSupport = minimumSupport;
  options.log = logSwitch == 1;
  options.progress = &progress;
  options.notices = &console;
  options.miningBudget = miningBudget;

  DetectionResult result;
  if (algorithm == 1) {
    result = DetectFpof(table, options);
  } else if (algorithm == 2) {
    result = DetectOtey(table, options);
  } else {
    // No method runs, but the table is refused all the same.
    result.refusal = CheckItemValues(table);
  }
  AnswerRefusal(result.refusal);
  if (result.refusal.kind == RefusalKind::kOutlierCount) mexPrintf("error");
  StoreOutputs(args, kOutputCount, table.rows, result);
}

}  // namespace

void KorvathGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // 0: the core reads the default budget inside the call boundary.
  KorvathGatewayWithBudget(nlhs, plhs, nrhs, prhs, 0);
}

void KorvathGatewayWithBudget(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                              uint64_t miningBudget) {
  const GatewayArgs args{nlhs, plhs, nrhs, prhs};
  const CallOutcome outcome =
      RunGuarded("Korvath", [&args, miningBudget] { RunKorvathCall(args, miningBudget); });
  RaiseHostError(outcome);
}
