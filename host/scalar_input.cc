/*
 * Reads one number out of a host array, or throws a refusal that describes the array. ReadScalar
 * first rejects what it cannot read, then picks the C++ type that matches the class.
 * ReadTruncatedInt builds on it and adds a range test before the cast.
 */
#include "host/scalar_input.h"

#include <cmath>
#include <cstring>

#include "host/array_description.h"
#include "host/input_refused.h"

namespace {

template <class T>
double First(const mxArray* input) {
  // T must match the array's class, since sizeof value bytes are copied. 64-bit integers beyond
  // 2^53 may be rounded on the way to double.
  T value;
  std::memcpy(&value, mxGetData(input), sizeof value);
  return static_cast<double>(value);
}

// What turns the input into something readable, where one call does.
const char* Suggestion(const mxArray* input) {
  // The first match wins: a complex sparse input is told about real(X) only. An empty sparse input
  // gets no hint, as full(X) would still be empty.
  if (input == nullptr) return "";
  if (mxGetClassID(input) == mxCHAR_CLASS) return ". Convert text with str2double(X).";
  if (mxIsComplex(input)) return ". Keep the real part with real(X).";
  if (mxIsSparse(input) && mxGetNumberOfElements(input) > 0) return ". Convert it with full(X).";
  return "";
}

[[noreturn]] void RefuseScalar(const mxArray* input, const char* name) {
  RefuseInput("%s must be a real numeric or logical scalar; got %s%s", name,
              DescribeArray(input).text, Suggestion(input));
}

}  // namespace

double ReadScalar(const mxArray* input, const char* name) {
  // The null test must come first, and the element count ensures that First has something to read.
  // Larger arrays pass.
  if (input == nullptr || !(mxIsNumeric(input) || mxIsLogical(input)) || mxIsComplex(input) ||
      mxIsSparse(input) || mxGetNumberOfElements(input) == 0) {
    RefuseScalar(input, name);
  }
  switch (mxGetClassID(input)) {
    case mxDOUBLE_CLASS: return First<double>(input);
    case mxSINGLE_CLASS: return First<float>(input);
    case mxLOGICAL_CLASS: return First<mxLogical>(input) ? 1.0 : 0.0;
    case mxINT8_CLASS: return First<int8_t>(input);
    case mxUINT8_CLASS: return First<uint8_t>(input);
    case mxINT16_CLASS: return First<int16_t>(input);
    case mxUINT16_CLASS: return First<uint16_t>(input);
    case mxINT32_CLASS: return First<int32_t>(input);
    case mxUINT32_CLASS: return First<uint32_t>(input);
    case mxINT64_CLASS: return First<int64_t>(input);
    case mxUINT64_CLASS: return First<uint64_t>(input);
    // RefuseScalar never returns, so no path falls off the end of the function.
    default: RefuseScalar(input, name);
  }
}

int32_t ReadTruncatedInt(const mxArray* input, const char* name) {
  const double value = ReadScalar(input, name);
  // Compare before converting: converting a double outside the range is
  // undefined behaviour.
  if (!(value > -2147483649.0 && value < 2147483648.0)) {
    RefuseInput(
        "%s must be a number that truncates to a signed 32-bit integer (-2147483648 to "
        "2147483647); got %s",
        name, FormatNumber(value).text);
  }
  return static_cast<int32_t>(value);
}
