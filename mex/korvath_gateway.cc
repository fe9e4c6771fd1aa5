/*
 * Carries one host call from raw arguments to stored outputs. Both entry points meet in the
 * budgeted one, which runs the whole body under a guard, gets back an outcome and hands that to
 * the host. Inside, the input count is checked first, then the scalars are read, then the matrix,
 * and outputs are stored only once any refusal has been answered.
 */
#include "mex/korvath_gateway.h"

#include <cstdint>
#include <cstdio>

#include "core/text_sink.h"
#include "host/argument_counts.h"
#include "host/call_boundary.h"
#include "host/data_matrix.h"
#include "host/gateway_args.h"
#include "host/input_refused.h"
#include "host/mex_door.h"
#include "host/scalar_input.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/scoring/korvath_detectors.h"

namespace {

// How the messages name the inputs.
constexpr const char* kInputs[] = {"the data matrix", "the minimum support", "k",
                                   "the algorithm number", "the log switch"};
// The 5 must equal the number of entries in kInputs, which stand in call order.
constexpr CallSignature kSignature = {"Korvath(data, minimumSupport, k, algorithm, logSwitch)",
                                      kInputs, 5};
constexpr char kSupportName[] = "input 2 (the minimum support)";
constexpr char kKName[] = "input 3 (k)";
constexpr char kAlgorithmName[] = "input 4 (the algorithm number)";
constexpr char kLogName[] = "input 5 (the log switch)";
constexpr int kOutputCount = 3;

void RunKorvathCall(const GatewayArgs& args, uint64_t miningBudget) {
  CheckInputCount(kSignature, args.nrhs);
  // prhs[1] to prhs[4] may be read only after the count check, since a shorter call has no such
  // entries.
  const double minimumSupport = ReadScalar(args.prhs[1], kSupportName);
  const int32_t k = ReadTruncatedInt(args.prhs[2], kKName);
  const int32_t algorithm = ReadTruncatedInt(args.prhs[3], kAlgorithmName);
  const int32_t logSwitch = ReadTruncatedInt(args.prhs[4], kLogName);
  const TableView table = ReadDataMatrix(args);
  const CallInputNames names{kDataMatrixName, kSupportName, kKName};

  // The options keep the addresses of both sinks, so these locals must outlive the detector call.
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
    // No method runs, but the support and the table are refused all the
    // same, in the detectors' order.
    result.refusal = CheckMinimumSupport(minimumSupport);
    if (!result.Refused()) result.refusal = CheckItemValues(table);
  }
  AnswerRefusal(result.refusal, names);
  // This refusal is no host error: the call goes on and stores its outputs.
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
  // Raised only after the guard has returned, when the locals of RunKorvathCall are already
  // destroyed.
  RaiseHostError(outcome);
}
