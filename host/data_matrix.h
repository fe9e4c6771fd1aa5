// The checks both modules make of their data matrix (input 1 of either
// call) before reading it in place as column-major doubles.
#pragma once

#include "core/table_view.h"
#include "host/gateway_args.h"
#include "host/mex_api.h"

// How the messages of both modules name their data matrix.
inline constexpr char kDataMatrixName[] = "input 1 (the data matrix)";

// Refuses (InputRefused) a data matrix that is missing, not of class
// double, complex, sparse or of more than two dimensions, or that has more
// rows or columns than a signed 32-bit count holds. The message names the
// input, says what was expected, describes what was given and, where one
// call would mend it, says which.
void CheckDataMatrix(const mxArray* matrix);

// Checks input 0 of the call (missing counts as not double) and views it in
// place for the core.
TableView ReadDataMatrix(const GatewayArgs& args);
