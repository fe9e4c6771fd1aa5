#include "host/mex_door.h"

#include <algorithm>
#include <string>

#include "host/call_boundary.h"
#include "host/input_refused.h"
#include "host/mex_api.h"

namespace {

mxArray* NewDoubles(size_t rows, size_t columns) {
  return mxCreateNumericMatrix_730(rows, columns, mxDOUBLE_CLASS, mxREAL);
}

}  // namespace

void HostConsoleSink::Write(std::string_view text) {
  mexPrintf("%.*s", static_cast<int>(text.size()), text.data());
}

void AnswerRefusal(const Refusal& refusal) {
  if (refusal.kind == RefusalKind::kInput) RefuseInput("%s", refusal.message.c_str());
  if (refusal.kind == RefusalKind::kMemoryBudget) throw CallFailure(refusal.message.c_str());
}

void StoreOutputs(const GatewayArgs& args, int offered, size_t records,
                  const DetectionResult& result) {
  const int stored = std::min(offered, std::max(args.nlhs, 1));
  mxArray* flags = NewDoubles(records, 1);
  if (result.flags.size() == records) {
    double* out = static_cast<double*>(mxGetData(flags));
    for (size_t i = 0; i < records; ++i) out[i] = static_cast<double>(result.flags[i]);
  }
  args.plhs[0] = flags;
  if (stored > 1) {
    mxArray* time = NewDoubles(1, 1);
    *static_cast<double*>(mxGetData(time)) = result.milliseconds;
    args.plhs[1] = time;
  }
  if (stored > 2) {
    mxArray* scores = NewDoubles(records, 1);
    if (result.scores.size() == records) {
      std::copy(result.scores.begin(), result.scores.end(),
                static_cast<double*>(mxGetData(scores)));
    }
    args.plhs[2] = scores;
  }
}
