// The stand-in libmx.dll (the standalone host built as a DLL) answers to
// the _730 names MATLAB's libmx.dll exports, which the .mexw64 modules
// import (host/windows/matlab_mex.h); the standalone host's own names are
// the generic ones.
#include "host/standalone/standalone_mex.h"

extern "C" {

mwSize mxGetNumberOfDimensions_730(const mxArray* array) {
  return mxGetNumberOfDimensions(array);
}

const mwSize* mxGetDimensions_730(const mxArray* array) { return mxGetDimensions(array); }

}  // extern "C"
