/*
 * Turns one host call into one detector run: the inputs are read and checked, the algorithm number
 * picks a detector, and its flags, time and scores are stored as outputs. SelbrinGateway supplies
 * the module's own detectors to SelbrinGatewayWith, which packs the arguments and runs
 * RunSelbrinCall under a guard. A failure inside the guard becomes an outcome value, and the host
 * error is raised from it last.
 */
#include "mex/selbrin_gateway.h"

#include <cstdint>

#include "host/argument_counts.h"
#include "host/call_boundary.h"
#include "host/data_matrix.h"
#include "host/gateway_args.h"
#include "host/input_refused.h"
#include "host/mex_door.h"
#include "host/scalar_input.h"
#include "entropy/selbrin_detectors.h"

namespace {

// How the messages name the inputs.
constexpr const char* kInputs[] = {"the data matrix", "k", "the algorithm number",
                                   "the log switch"};
constexpr CallSignature kSignature = {"Selbrin(data, k, algorithm, logSwitch)", kInputs, 4};
constexpr char kKName[] = "input 2 (k)";
constexpr char kAlgorithmName[] = "input 3 (the algorithm number)";
constexpr char kLogName[] = "input 4 (the log switch)";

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
  // The count must be checked first, because the reads below index prhs[1] to prhs[3].
  CheckInputCount(kSignature, args.nrhs);
  const int32_t k = ReadTruncatedInt(args.prhs[1], kKName);
  const int32_t algorithm = ReadTruncatedInt(args.prhs[2], kAlgorithmName);
  const int32_t logSwitch = ReadTruncatedInt(args.prhs[3], kLogName);
  const TableView table = ReadDataMatrix(args);
  const CallInputNames names{kDataMatrixName, nullptr, kKName};

  HostConsoleSink console;
  DetectorOptions options;
  options.k = k;
  options.log = logSwitch == 1;
  options.notices = &console;

  // Keeps its defaults when the number has no detector, for instance 7; k is then not
  // range-checked either.
  DetectionResult result;
  if (const Detector detect = DetectorFor(detectors, algorithm)) result = detect(table, options);
  AnswerRefusal(result.refusal, names);
  if (result.refusal.kind == RefusalKind::kOutlierCount) {
    mexPrintf("Selbrin: %s", InCallTerms(result.refusal, names).text);
  }
  // N comes from the table, not from the result, so the flags have N rows even when nothing ran.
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
