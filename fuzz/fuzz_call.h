// Turns fuzz bytes into one module call through the standalone host: the
// data matrix (class, shape, entries), the scalar inputs, how many inputs
// and outputs. Every call must end with a result or a host error, leave no
// live block and store no output past the slots the host gave.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "host/standalone/standalone_host.h"

namespace fuzzcall {

inline double PickNumber(FuzzedDataProvider& in) {
  static const double kPalette[] = {
      0.0, 1.0, 2.0, 3.0, 4.0, 5.0, -1.0, -0.0, 0.5, 0.4, 0.6, -0.7, 1.7, 2.9,
      2147483647.0, 2147483648.0, -2147483649.0, 1e300, -1e300,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), 4294967296.0, 0.05, 0.25, 1e-9};
  if (in.ConsumeBool()) return static_cast<double>(in.ConsumeIntegralInRange<int>(0, 6));
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeFloatingPoint<double>();
  return kPalette[in.ConsumeIntegralInRange<size_t>(0, sizeof kPalette / sizeof kPalette[0] - 1)];
}

inline standalone::Array PickScalar(FuzzedDataProvider& in, double typical) {
  switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0: return standalone::Logical(in.ConsumeBool());
    case 1: return standalone::Int32(in.ConsumeIntegral<int32_t>());
    case 2: return standalone::OfClass(mxDOUBLE_CLASS, {0, 0});
    case 3: return standalone::Text("1");
    case 4: return standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX);
    case 5: return standalone::OfClass(mxUINT8_CLASS, {1, 2});
    case 6: return standalone::Scalar(PickNumber(in));
    default: return standalone::Scalar(typical);
  }
}

inline standalone::Array PickMatrix(FuzzedDataProvider& in, size_t maxRows, size_t maxColumns) {
  const size_t rows = in.ConsumeIntegralInRange<size_t>(0, maxRows);
  const size_t columns = in.ConsumeIntegralInRange<size_t>(0, maxColumns);
  switch (in.ConsumeIntegralInRange<int>(0, 19)) {
    case 0: return standalone::OfClass(mxINT32_CLASS, {rows, columns});
    case 1: return standalone::OfClass(mxLOGICAL_CLASS, {rows, columns});
    case 2: return standalone::OfClass(mxDOUBLE_CLASS, {rows, columns}, mxCOMPLEX);
    case 3: return standalone::SparseDouble(rows, columns);
    case 4: return standalone::OfClass(mxCELL_CLASS, {1, 1});
    case 5: return standalone::OfClass(mxDOUBLE_CLASS, {rows, columns, 2});
    default: break;
  }
  // Mostly small category codes, so that itemsets and ties occur.
  const int codes = in.ConsumeIntegralInRange<int>(1, 4);
  std::vector<double> values(rows * columns);
  for (double& value : values) {
    value = in.ConsumeIntegralInRange<int>(0, 9) == 0 ? PickNumber(in)
                                                      : in.ConsumeIntegralInRange<int>(0, codes);
  }
  return standalone::Matrix(rows, columns, values);
}

inline void Check(const standalone::CallResult& result) {
  if (result.leakedBlocks != 0) {
    std::fprintf(stderr, "call left %ld live blocks\n", result.leakedBlocks);
    std::abort();
  }
  if (result.outputOverrun) {
    std::fprintf(stderr, "call stored outputs past the host's slots\n");
    std::abort();
  }
}

// The fuzzers run in a scratch folder (run logs land in the current folder)
// and keep the miner's progress lines off the terminal.
inline void QuietScratchFolder() {
  char folder[] = "/tmp/korvath-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

}  // namespace fuzzcall
