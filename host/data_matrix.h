// The checks both modules make of their data matrix before reading it in
// place as column-major doubles.
#pragma once

#include "core/table_view.h"
#include "host/gateway_args.h"
#include "host/mex_api.h"

// Refuses (message through mexPrintf, then InputRefused) a data matrix that
// is missing, not of class double, complex, sparse or of more than two
// dimensions, or that has more rows than a signed 32-bit count holds.
void CheckDataMatrix(const mxArray* matrix);

// Checks input 0 of the call (missing counts as not double) and views it in
// place for the core.
TableView ReadDataMatrix(const GatewayArgs& args);
