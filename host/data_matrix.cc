#include "host/data_matrix.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/input_refused.h"

void CheckDataMatrix(const mxArray* matrix) {
  const char* name = "the input matrix";
  if (matrix == nullptr || mxGetClassID(matrix) != mxDOUBLE_CLASS) {
    RefuseInput("%s must be a(an) \"%s\" array.\n", name, "double");
  }
  if (mxIsComplex(matrix)) RefuseInput("%s cannot be complex\n", name);
  // A sparse matrix reports class double, but its data are not a dense
  // column-major array.
  if (mxIsSparse(matrix)) RefuseInput("%s cannot be sparse\n", name);
  // An N-D array would be read as rows x (the product of the other sizes).
  const mwSize dimensions = mxGetNumberOfDimensions(matrix);
  if (dimensions > 2) {
    const mwSize* sizes = mxGetDimensions(matrix);
    char shape[128] = "";
    for (mwSize d = 0; d < dimensions; ++d) {
      const size_t used = std::strlen(shape);
      std::snprintf(shape + used, sizeof shape - used, d == 0 ? "%llu" : "x%llu",
                    static_cast<unsigned long long>(sizes[d]));
    }
    RefuseInput(
        "%s must be a 2-D matrix (one row per record, one column per attribute); got a %s "
        "array\n",
        name, shape);
  }
  // Record counts and indices are 32-bit in the results.
  const uint64_t rows = mxGetM(matrix);
  const uint64_t columns = mxGetN(matrix);
  if (rows > INT32_MAX || columns > INT32_MAX) {
    RefuseInput(
        "%s has %llu rows and %llu columns; at most 2147483647 of each are "
        "supported\n",
        name, static_cast<unsigned long long>(rows),
        static_cast<unsigned long long>(columns));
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
