#include "cli/detection_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/tool_error.h"
#include "entropy/selbrin_gateway.h"
#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/korvath_gateway.h"

namespace {

// Points descriptor 1 elsewhere for its lifetime. Both stdio and iostreams
// are flushed at each switch so that no byte lands on the wrong side.
class StdoutDiversion {
 public:
  explicit StdoutDiversion(bool discard) {
    Flush();
    saved_ = dup(STDOUT_FILENO);
    if (saved_ < 0) return;
    const int target = discard ? open("/dev/null", O_WRONLY) : STDERR_FILENO;
    if (target < 0 || dup2(target, STDOUT_FILENO) < 0) {
      close(saved_);
      saved_ = -1;
    }
    if (discard && target >= 0) close(target);
  }
  StdoutDiversion(const StdoutDiversion&) = delete;
  StdoutDiversion& operator=(const StdoutDiversion&) = delete;
  ~StdoutDiversion() {
    if (saved_ < 0) return;
    Flush();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  static void Flush() {
    std::cout.flush();
    std::fflush(stdout);
  }
  int saved_ = -1;
};

standalone::Array MatrixInput(const CodedMatrix& matrix) {
  standalone::Array array(
      mxCreateNumericMatrix_730(matrix.rows, matrix.columns, mxDOUBLE_CLASS, mxREAL));
  if (!matrix.values.empty()) {
    std::memcpy(mxGetData(array.get()), matrix.values.data(),
                matrix.values.size() * sizeof(double));
  }
  return array;
}

}  // namespace

const std::array<MethodInfo, 5>& Methods() {
  static constexpr std::array<MethodInfo, 5> methods = {{
      {"fpof", "FPOF", Module::kKorvath, 1, true, false,
       "frequent-pattern outlier factor: records containing few frequent itemsets"},
      {"otey", "Otey", Module::kKorvath, 2, true, true,
       "Otey's method: records with many infrequent subsets of their values"},
      {"avf", "AVF", Module::kSelbrin, 3, true, false,
       "attribute value frequency: records made of rare values"},
      {"greedy", "greedy entropy", Module::kSelbrin, 2, false, false,
       "greedy entropy search: the records whose removal lowers the entropy most"},
      {"local-search", "local-search entropy", Module::kSelbrin, 1, false, false,
       "local-search entropy: exchanges outliers while the entropy of the rest falls"},
  }};
  return methods;
}

size_t LargestK(const MethodInfo& method, size_t records) {
  if (method.module == Module::kKorvath) return records == 0 ? 0 : records - 1;
  return records;
}

DetectionResult RunDetection(const MethodInfo& method, const CodedMatrix& matrix,
                             const RunOptions& options) {
  standalone::Array data = MatrixInput(matrix);
  standalone::Array k = standalone::Scalar(static_cast<double>(options.k));
  standalone::Array algorithm = standalone::Scalar(method.algorithm);
  standalone::Array logSwitch = standalone::Scalar(options.log ? 1 : 0);
  standalone::Array minimumSupport = standalone::Scalar(options.minimumSupport);

  // mexPrintf text is held until the call returns: a refusal then becomes
  // the tool's one error line, anything else goes to standard error as is.
  standalone::SetPrintSink(standalone::PrintSink::kCapture);
  standalone::CallResult call;
  {
    StdoutDiversion diversion(options.quiet);
    if (method.module == Module::kKorvath) {
      call = standalone::Call(
          KorvathGateway, 3,
          {data.get(), minimumSupport.get(), k.get(), algorithm.get(), logSwitch.get()});
    } else {
      call = standalone::Call(SelbrinGateway, method.scored ? 3 : 2,
                              {data.get(), k.get(), algorithm.get(), logSwitch.get()});
    }
  }
  if (call.failed) {
    std::string reason = call.printed;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    for (char& c : reason) {
      if (c == '\n') c = ' ';
    }
    if (!call.errorMessage.empty()) reason += (reason.empty() ? "" : " ") + call.errorMessage;
    if (reason.empty()) reason = "the module refused the run";
    throw ToolError(options.source + ": " + method.name + ": " + reason);
  }
  std::fputs(call.printed.c_str(), stderr);
  DetectionResult result;
  result.flags = call.outputs.at(0).Values();
  result.milliseconds = call.outputs.at(1).Scalar();
  if (method.scored) result.scores = call.outputs.at(2).Values();
  return result;
}
