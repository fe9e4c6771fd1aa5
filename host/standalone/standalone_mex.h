// The MEX and matrix operations as the standalone host offers them: an
// in-process stand-in for a real MEX host, used by the unit tests, the
// sanitizer and fuzzing builds, the benchmarks and the command-line tool.
// Module sources never include this file directly; they include
// host/mex_api.h, which picks the backend.
#pragma once

#include <cstddef>

#include "host/mx_class_id.h"

extern "C" {

typedef struct StandaloneArray mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;

typedef unsigned char mxLogical;

void* mxGetData(const mxArray* array);
size_t mxGetM(const mxArray* array);
size_t mxGetN(const mxArray* array);
size_t mxGetNumberOfElements(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
const mwSize* mxGetDimensions(const mxArray* array);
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
int mexPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void mexErrMsgTxt(const char* message);
const char* mexFunctionName(void);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // extern "C"
