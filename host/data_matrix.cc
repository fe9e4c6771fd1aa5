#include "host/data_matrix.h"

#include <cstdint>
#include <cstdio>

#include "host/array_description.h"
#include "host/input_refused.h"

namespace {

struct Mend {
  char text[96];
};

// The call that turns a numeric or logical matrix into a real, full double
// one (real, double and full, each as needed); a hint for a cell array;
// nothing for what no call converts.
Mend MendFor(const mxArray* matrix) {
  Mend mend{};
  if (matrix == nullptr) return mend;
  const mxClassID id = mxGetClassID(matrix);
  if (id == mxCELL_CLASS) {
    std::snprintf(mend.text, sizeof mend.text,
                  ". A cell array of numbers converts with cell2mat(X).");
    return mend;
  }
  if (!(mxIsNumeric(matrix) || mxIsLogical(matrix))) return mend;
  char call[64] = "X";
  char wrapped[64];
  if (mxIsComplex(matrix)) {
    std::snprintf(wrapped, sizeof wrapped, "real(%s)", call);
    std::snprintf(call, sizeof call, "%s", wrapped);
  }
  if (id != mxDOUBLE_CLASS) {
    std::snprintf(wrapped, sizeof wrapped, "double(%s)", call);
    std::snprintf(call, sizeof call, "%s", wrapped);
  }
  if (mxIsSparse(matrix)) {
    std::snprintf(wrapped, sizeof wrapped, "full(%s)", call);
    std::snprintf(call, sizeof call, "%s", wrapped);
  }
  const char* verb = mxIsComplex(matrix) && id == mxDOUBLE_CLASS && !mxIsSparse(matrix)
                         ? "Keep the real part with"
                         : "Convert it with";
  std::snprintf(mend.text, sizeof mend.text, ". %s %s.", verb, call);
  return mend;
}

}  // namespace

void CheckDataMatrix(const mxArray* matrix) {
  const char* name = kDataMatrixName;
  // A sparse matrix reports class double, but its data are not a dense
  // column-major array.
  if (matrix == nullptr || mxGetClassID(matrix) != mxDOUBLE_CLASS || mxIsComplex(matrix) ||
      mxIsSparse(matrix)) {
    RefuseInput("%s must be a real double matrix%s; got %s%s", name,
                matrix != nullptr && mxIsSparse(matrix) ? " (full, not sparse)" : "",
                DescribeArray(matrix).text, MendFor(matrix).text);
  }
  // An N-D array would be read as rows x (the product of the other sizes).
  if (mxGetNumberOfDimensions(matrix) > 2) {
    RefuseInput(
        "%s must be a 2-D matrix (one row per record, one column per attribute); got %s", name,
        DescribeArray(matrix).text);
  }
  // Record counts and indices are 32-bit in the results.
  const uint64_t rows = mxGetM(matrix);
  const uint64_t columns = mxGetN(matrix);
  if (rows > INT32_MAX || columns > INT32_MAX) {
    RefuseInput("%s may have at most 2147483647 rows and as many columns; got %s", name,
                DescribeArray(matrix).text);
  }
}

TableView ReadDataMatrix(const GatewayArgs& args) {
  const mxArray* matrix = args.nrhs > 0 ? args.prhs[0] : nullptr;
  CheckDataMatrix(matrix);
  TableView table;
  table.values = static_cast<const double*>(mxGetData(matrix));
  table.rows = static_cast<uint32_t>(mxGetM(matrix));
  table.columns = static_cast<uint32_t>(mxGetN(matrix));
  return table;
}
