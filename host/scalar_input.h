// Reading the scalar inputs of a call. Each reader takes the first element
// of a real numeric or logical array, whatever its class, and refuses
// (message through mexPrintf, then InputRefused) anything it cannot read
// without guessing. `name` is how the message names the input.
#pragma once

#include <cstdint>

#include "host/mex_api.h"

// The first element as a double. Refuses a missing, empty, complex, sparse
// or non-numeric input.
double ReadScalar(const mxArray* input, const char* name);

// ReadScalar truncated toward zero. Also refuses NaN, +-Inf and values whose
// truncation lies outside the signed 32-bit range.
int32_t ReadTruncatedInt(const mxArray* input, const char* name);
