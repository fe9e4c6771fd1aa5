#include "mex/selbrin_gateway.h"

#include <cstdint>

#include "host/call_boundary.h"
#include "host/data_matrix.h"
#include "host/gateway_args.h"
#include "host/input_refused.h"
#include "host/mex_door.h"
#include "host/scalar_input.h"
#include "entropy/selbrin_detectors.h"

namespace {

constexpr int kInputCount = 4;

// The detector of an algorithm number; null for any other number.
Detector DetectorFor(const SelbrinDetectors& detectors, int32_t algorithm) {
  switch (algorithm) {
    case 1: return detectors.localSearch;
    case 2: return detectors.greedy;
    case 3: return detectors.avf;
    default: return nullptr;
  }
}

void RunSelbrinCall(const SelbrinDetectors& detectors, const GatewayArgs& args) {
  if (args.nrhs < kInputCount) RefuseInput("There must be at least %d input(s).\n", kInputCount);
  const int32_t k = ReadTruncatedInt(args.prhs[1], "k");
  const int32_t algorithm = ReadTruncatedInt(args.prhs[2], "the algorithm number");
  const int32_t logSwitch = ReadTruncatedInt(args.prhs[3], "the log switch");
  const TableView table = ReadDataMatrix(args);

  HostConsoleSink console;
  DetectorOptions options;
  options.k = k;
  options.log = logSwitch == 1;
  options.notices = &console;

  DetectionResult result;
  if (const Detector detect = DetectorFor(detectors, algorithm)) result = detect(table, options);
  AnswerRefusal(result.refusal);
  if (result.refusal.kind == RefusalKind::kOutlierCount) {
    mexPrintf("%s", result.refusal.message.c_str());
  }
  StoreOutputs(args, algorithm == 3 ? 3 : 2, table.rows, result);
}

}  // namespace

void SelbrinGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  SelbrinGatewayWith(SelbrinDetectors{DetectLocalSearch, DetectGreedy, DetectAvf}, nlhs, plhs,
                     nrhs, prhs);
}

void SelbrinGatewayWith(const SelbrinDetectors& detectors, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* prhs[]) {
  const GatewayArgs args{nlhs, plhs, nrhs, prhs};
  const CallOutcome outcome =
      RunGuarded("Selbrin", [&detectors, &args] { RunSelbrinCall(detectors, args); });
  RaiseHostError(outcome);
}
