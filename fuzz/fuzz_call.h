// Turns fuzz bytes into one module call through the standalone host: the
// data matrix (class, shape, entries), the scalar inputs (class, value), the
// log switch, how many inputs and outputs. Every call must end with a result
// or a host error, leave no live block and store no output past the slots
// the host gave; anything else aborts, which libFuzzer reports.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/standalone/standalone_host.h"

namespace fuzzcall {

inline double PickNumber(FuzzedDataProvider& in) {
  // Values just below 2^31 size the miner's dense item tables by value.
  static const double kPalette[] = {0.0,
                                    1.0,
                                    2.0,
                                    3.0,
                                    4.0,
                                    5.0,
                                    -1.0,
                                    -0.0,
                                    0.5,
                                    0.4,
                                    0.6,
                                    -0.7,
                                    1.7,
                                    2.9,
                                    2147483647.0,
                                    2147483648.0,
                                    -2147483648.0,
                                    -2147483649.0,
                                    1e300,
                                    -1e300,
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(),
                                    4294967296.0,
                                    0.05,
                                    0.25,
                                    1e-9,
                                    1e10};
  if (in.ConsumeBool()) return static_cast<double>(in.ConsumeIntegralInRange<int>(0, 6));
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeFloatingPoint<double>();
  return kPalette[in.ConsumeIntegralInRange<size_t>(0, sizeof kPalette / sizeof kPalette[0] - 1)];
}

template <class T>
standalone::Array Typed(mxClassID classId, T value) {
  standalone::Array array = standalone::OfClass(classId, {1, 1});
  std::memcpy(mxGetData(array.get()), &value, sizeof value);
  return array;
}

inline standalone::Array PickScalar(FuzzedDataProvider& in, double typical) {
  switch (in.ConsumeIntegralInRange<int>(0, 19)) {
    case 0:
      return standalone::Logical(in.ConsumeBool());
    case 1:
      return standalone::Int32(in.ConsumeIntegral<int32_t>());
    case 2:
      return standalone::OfClass(mxDOUBLE_CLASS, {0, 0});
    case 3:
      return standalone::Text("1");
    case 4:
      return standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX);
    case 5:
      return standalone::OfClass(mxUINT8_CLASS, {1, 2});
    case 6:
      return standalone::Scalar(PickNumber(in));
    case 7:
      return Typed(mxSINGLE_CLASS, static_cast<float>(PickNumber(in)));
    case 8:
      return Typed(mxINT64_CLASS, in.ConsumeIntegral<int64_t>());
    case 9:
      return Typed(mxUINT64_CLASS, in.ConsumeIntegral<uint64_t>());
    case 10:
      return standalone::SparseDouble(1, 1);
    case 11:
      return standalone::OfClass(mxCELL_CLASS, {1, 1});
    default:
      return standalone::Scalar(typical);
  }
}

inline standalone::Array PickMatrix(FuzzedDataProvider& in, size_t maxRows, size_t maxColumns) {
  const size_t rows = in.ConsumeIntegralInRange<size_t>(0, maxRows);
  const size_t columns = in.ConsumeIntegralInRange<size_t>(0, maxColumns);
  switch (in.ConsumeIntegralInRange<int>(0, 23)) {
    case 0:
      return standalone::OfClass(mxINT32_CLASS, {rows, columns});
    case 1:
      return standalone::OfClass(mxLOGICAL_CLASS, {rows, columns});
    case 2:
      return standalone::OfClass(mxDOUBLE_CLASS, {rows, columns}, mxCOMPLEX);
    case 3:
      return standalone::SparseDouble(rows, columns);
    case 4:
      return standalone::OfClass(mxCELL_CLASS, {1, 1});
    case 5:
      return standalone::OfClass(mxSINGLE_CLASS, {rows, columns});
    // Shapes too large to hold: refused before any element is read (there
    // are none).
    case 6:
      return standalone::Borrowing({size_t{1} << 31, columns}, nullptr);
    case 7:
      return standalone::Borrowing({rows, size_t{1} << 31}, nullptr);
    default:
      break;
  }
  // Mostly small category codes, so that itemsets and ties occur.
  const int codes = in.ConsumeIntegralInRange<int>(1, 4);
  std::vector<double> values(rows * columns);
  for (double& value : values) {
    value = in.ConsumeIntegralInRange<int>(0, 9) == 0 ? PickNumber(in)
                                                      : in.ConsumeIntegralInRange<int>(0, codes);
  }
  standalone::Array matrix = standalone::Matrix(rows, columns, values);
  if (columns % 2 == 0 && columns > 0 && in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    // The same elements as a 3-D array.
    standalone::Array cube = standalone::OfClass(mxDOUBLE_CLASS, {rows, columns / 2, 2});
    if (!values.empty()) {
      std::memcpy(mxGetData(cube.get()), mxGetData(matrix.get()), values.size() * sizeof(double));
    }
    return cube;
  }
  return matrix;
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

// Run logs land in the current folder: each call runs in a scratch folder
// (under $TMPDIR, else /tmp), while libFuzzer's own paths (corpus,
// artifacts) stay relative to the folder it was started in. The miner's
// progress lines are kept off the terminal.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    pattern += "/korvath-fuzz-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    path_ = folder.data();
    home_ = open(".", O_RDONLY | O_DIRECTORY);
    scratch_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (home_ < 0 || scratch_ < 0) std::abort();
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  }
  // Removes the folder with the logs in it.
  ~ScratchFolder() {
    if (DIR* folder = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
      }
      closedir(folder);
    }
    rmdir(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  standalone::CallResult Call(standalone::Entry entry, int nlhs,
                              const std::vector<const mxArray*>& inputs) const {
    if (fchdir(scratch_) != 0) std::abort();
    standalone::CallResult result = standalone::Call(entry, nlhs, inputs);
    if (fchdir(home_) != 0) std::abort();
    return result;
  }

 private:
  std::string path_;
  int home_ = -1;
  int scratch_ = -1;
};

// The fuzzer's one scratch folder, made at the first call and removed at
// exit.
inline const ScratchFolder& Scratch() {
  static const ScratchFolder folder;
  return folder;
}

}  // namespace fuzzcall
