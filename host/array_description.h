// How a refusal shows what the caller handed over: an array by its size and
// class ("a 3x4 int32 matrix", "an empty 0x0 cell array", "a 4x2x2 double
// array", "a function handle"), a number as MATLAB writes it ("NaN", "-Inf",
// "2147483648"). Fixed buffers: no heap object travels into a refusal.
#pragma once

#include "host/mex_api.h"

struct ArrayDescription {
  char text[160];
};

// The array's size, complexity, sparsity and class; "nothing" for a missing
// input.
ArrayDescription DescribeArray(const mxArray* array);

struct NumberText {
  char text[32];
};

// NaN, Inf and -Inf by those names, any other value with 15 significant
// digits (integers up to 2^53 exactly).
NumberText FormatNumber(double value);
