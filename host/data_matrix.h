// The checks both modules make of their data matrix before reading it in
// place as column-major doubles.
#pragma once

#include "host/mex_api.h"

// Refuses (message through mexPrintf, then InputRefused) a data matrix that
// is missing, not of class double, complex or sparse, or that has more rows
// than a signed 32-bit count holds.
void CheckDataMatrix(const mxArray* matrix);
