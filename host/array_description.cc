/*
 * Puts an array or a number into words for refusal messages. DescribeArray asks the host for
 * class, sizes and flags, then joins article, size, qualifiers, class name and noun. Both
 * functions return a struct that holds its text in place, so a caller may use the text of the
 * temporary within the same expression.
 */
#include "host/array_description.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* ClassName(mxClassID id) {
  switch (id) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return "unknown";
  }
}

// "an" before a size that is said with a vowel first: 8..., 11, 18,
// 11 thousand, 18 million.
bool TakesAn(const char* size) {
  if (size[0] == '8') return true;
  const size_t digits = std::strspn(size, "0123456789");
  const bool elevenOrEighteen = size[0] == '1' && (size[1] == '1' || size[1] == '8');
  // The leading group must have two digits: 18000 has five digits, 5 % 3 is 2, "eighteen
  // thousand". 1800 has four and 110 three, so both take "a". strspn stops at the first "x", so
  // later sizes do not count.
  return elevenOrEighteen && digits % 3 == 2;
}

}  // namespace

ArrayDescription DescribeArray(const mxArray* array) {
  ArrayDescription description{};
  char* out = description.text;
  const size_t room = sizeof description.text;
  if (array == nullptr) {
    std::snprintf(out, room, "nothing");
    return description;
  }
  const mxClassID id = mxGetClassID(array);
  // A handle is described without its size, so it leaves before the dimensions are read.
  if (id == mxFUNCTION_CLASS) {
    std::snprintf(out, room, "a function handle");
    return description;
  }
  const mwSize dimensions = mxGetNumberOfDimensions(array);
  const mwSize* sizes = mxGetDimensions(array);
  char size[96] = "";
  for (mwSize d = 0; d < dimensions; ++d) {
    // Appends at the terminator; an array with very many dimensions has its size text cut at the
    // end of the buffer.
    const size_t used = std::strlen(size);
    std::snprintf(size + used, sizeof size - used, d == 0 ? "%llu" : "x%llu",
                  static_cast<unsigned long long>(sizes[d]));
  }
  const bool empty = mxGetNumberOfElements(array) == 0;
  // These classes are called arrays even in two dimensions; the others become arrays from three
  // dimensions on.
  const bool container = id == mxCELL_CLASS || id == mxSTRUCT_CLASS || id == mxCHAR_CLASS;
  const char* noun = dimensions <= 2 && !container ? " matrix" : " array";
  const char* article = empty ? "an empty " : (TakesAn(size) ? "an " : "a ");
  std::snprintf(out, room, "%s%s %s%s%s%s", article, size, mxIsComplex(array) ? "complex " : "",
                mxIsSparse(array) ? "sparse " : "", ClassName(id), noun);
  return description;
}

NumberText FormatNumber(double value) {
  NumberText number{};
  // printf would write these values in lower case, so they are named by hand.
  if (std::isnan(value)) {
    std::snprintf(number.text, sizeof number.text, "NaN");
  } else if (std::isinf(value)) {
    std::snprintf(number.text, sizeof number.text, value > 0 ? "Inf" : "-Inf");
  } else {
    std::snprintf(number.text, sizeof number.text, "%.15g", value);
  }
  return number;
}
