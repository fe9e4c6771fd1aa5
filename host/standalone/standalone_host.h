// The C++ side of the standalone host: building input arrays of any class,
// calling an entry point the way a MEX host does, and the accounting that
// lets a test see what a call left behind.
//
// The host's own bookkeeping (arrays, captured text) lives in malloc memory,
// outside the mxMalloc accounting, so that the live-block count measures the
// module alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/table_view.h"
#include "host/standalone/standalone_mex.h"

namespace standalone {

// A real double matrix as the cores read it, in place (tests that call a
// core directly).
inline TableView ViewOf(const mxArray* matrix) {
  TableView table;
  table.values = static_cast<const double*>(mxGetData(matrix));
  table.rows = static_cast<uint32_t>(mxGetM(matrix));
  table.columns = static_cast<uint32_t>(mxGetN(matrix));
  return table;
}

using Entry = void (*)(int nlhs, mxArray* plhs[], int nrhs,
                       const mxArray* prhs[]);

// An owned mxArray; destroys it when it goes.
class Array {
 public:
  Array() = default;
  explicit Array(mxArray* array) : array_(array) {}
  Array(Array&& other) noexcept : array_(other.array_) {
    other.array_ = nullptr;
  }
  Array& operator=(Array&& other) noexcept;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  ~Array();

  mxArray* get() const { return array_; }
  explicit operator bool() const { return array_ != nullptr; }
  size_t rows() const { return mxGetM(array_); }
  size_t columns() const { return mxGetN(array_); }
  // Elements of a double array, column-major.
  std::vector<double> Values() const;
  double Scalar() const { return Values().at(0); }

 private:
  mxArray* array_ = nullptr;
};

// A real double matrix from its elements given row by row, as one writes a
// table in a test.
Array Matrix(size_t rows, size_t columns, std::initializer_list<double> rowMajor);
Array Matrix(size_t rows, size_t columns, const std::vector<double>& rowMajor);
Array Scalar(double value);
// A zero-filled array of any class and shape (every dimension given).
Array OfClass(mxClassID classId, std::initializer_list<size_t> dims,
              mxComplexity complexity = mxREAL);
Array Logical(bool value);
Array Int32(int32_t value);
// A sparse double matrix (reports class double).
Array SparseDouble(size_t rows, size_t columns);
// A char row vector.
Array Text(const char* text);
// A real double array of any shape over elements the caller owns (column-
// major; null for none at all: for checks that must refuse an array before
// reading it). The host never frees them.
Array Borrowing(std::initializer_list<size_t> dims, double* elements);

struct CallResult {
  bool failed = false;        // the host error was raised
  std::string errorMessage;   // its text
  std::string errorIdentifier;  // its identifier, e.g. "Korvath:badInput" ("" for none)
  std::string printed;        // everything mexPrintf printed
  std::vector<Array> outputs; // max(nlhs, 1) slots; unset slots are empty
  long leakedBlocks = 0;      // mxMalloc blocks the call left live
  uint64_t allocations = 0;   // mxMalloc requests made during the call
  bool outputOverrun = false; // the call wrote past the plhs slots
};

// Calls `entry` as a MEX host does: plhs has room for max(nlhs, 1) outputs.
CallResult Call(Entry entry, int nlhs, std::initializer_list<const mxArray*> inputs);
CallResult Call(Entry entry, int nlhs, const std::vector<const mxArray*>& inputs);

// Allocation accounting and failure injection.
long LiveBlocks();
uint64_t AllocationRequests();
// The n-th mxMalloc request from now returns null (n = 0: never).
void FailAllocationAt(uint64_t n);
// The n-th mxMalloc request from now throws std::out_of_range (n = 0: never).
void ThrowAtAllocation(uint64_t n);

// Where mexPrintf text goes: captured for Call (default) or also echoed to a
// stream (the command-line tool shows it on standard error).
enum class PrintSink { kCapture, kStderr, kStdout };
void SetPrintSink(PrintSink sink);

}  // namespace standalone
