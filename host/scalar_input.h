// Reading the scalar inputs of a call. Each reader takes the first element
// of a real numeric or logical array, whatever its class, and refuses
// (InputRefused) anything it cannot read without guessing. `name` is how
// the message names the input, by position and meaning ("input 3 (k)");
// the message says what was expected and what was given.
#pragma once

#include <cstdint>

#include "host/mex_api.h"

// The first element as a double. Refuses a missing, empty, complex, sparse
// or non-numeric input, naming its class and size.
double ReadScalar(const mxArray* input, const char* name);

// ReadScalar truncated toward zero. Also refuses NaN, +-Inf and values whose
// truncation lies outside the signed 32-bit range, naming the value.
int32_t ReadTruncatedInt(const mxArray* input, const char* name);
