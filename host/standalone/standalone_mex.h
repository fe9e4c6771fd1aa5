// The MEX and matrix operations as the standalone host offers them: an
// in-process stand-in for a real MEX host, used by the unit tests, the
// sanitizer and fuzzing builds, the benchmarks and the command-line tool.
// Module sources never include this file directly; they include
// host/mex_api.h, which picks the backend.
#pragma once

#include <cstddef>

extern "C" {

typedef struct StandaloneArray mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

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
