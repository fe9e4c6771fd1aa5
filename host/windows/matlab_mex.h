// MATLAB's MEX interface as Korvath.mexw64 and Selbrin.mexw64 call it, for
// the cross build where MATLAB's own mex.h is not at hand: the operations
// the modules use, under the names MATLAB's libmx.dll and libmex.dll export
// for the separate-complex API with 64-bit sizes (mex -R2017b, the
// "large-array-dims" API that every MATLAB since 7.3 serves). Real double
// data read through mxGetData is laid out the same under every MATLAB API.
// Written from MathWorks' documentation of the C Matrix and MEX APIs; the
// import libraries come from libmx.def and libmex.def beside this file.
#pragma once

#include <cstddef>

#include "host/mx_class_id.h"

extern "C" {

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;

typedef bool mxLogical;

// libmx.dll
void* mxGetData(const mxArray* array);
size_t mxGetM(const mxArray* array);
size_t mxGetN(const mxArray* array);
size_t mxGetNumberOfElements(const mxArray* array);
mwSize mxGetNumberOfDimensions_730(const mxArray* array);
const mwSize* mxGetDimensions_730(const mxArray* array);
mxClassID mxGetClassID(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsSparse(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsLogical(const mxArray* array);
mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID classId,
                                   mxComplexity complexity);
void mxDestroyArray(mxArray* array);
void* mxMalloc(size_t n);
void mxFree(void* block);

// libmex.dll
int mexPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void mexErrMsgTxt(const char* message);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
const char* mexFunctionName(void);

}  // extern "C"

// The generic names, as MATLAB's header maps them under this API.
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#define mxGetDimensions mxGetDimensions_730
