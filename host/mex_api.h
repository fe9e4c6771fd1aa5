// The one header through which module sources reach their host. Built for
// GNU Octave (KORVATH_HOST_OCTAVE) it is Octave's own MEX interface, built for
// MATLAB (KORVATH_HOST_MATLAB, by matlab/build.m) MATLAB's, built for MATLAB
// on Windows by the cross build (KORVATH_HOST_MATLAB_WINDOWS) the names of
// MATLAB's DLLs; otherwise it is the standalone host. All offer the same operations under the same
// names, so the module sources are identical for every host.
#pragma once

#if defined(KORVATH_HOST_OCTAVE)
#include <mex.h>
// Octave has no large-array name for the creation call; its own call takes
// 64-bit sizes already.
#define mxCreateNumericMatrix_730 mxCreateNumericMatrix
#elif defined(KORVATH_HOST_MATLAB_WINDOWS)
// The Windows modules built here, without MATLAB's header.
#include "host/windows/matlab_mex.h"
#elif defined(KORVATH_HOST_MATLAB)
#include <mex.h>
// MATLAB's header maps the generic name to the call of its API version
// (_730 or _800); going through that name picks the right one.
#ifndef mxCreateNumericMatrix_730
#define mxCreateNumericMatrix_730 mxCreateNumericMatrix
#endif
#else
#include "host/standalone/standalone_mex.h"
#endif

// The module's only export. Declared here with default visibility because
// the modules are compiled with hidden visibility and the host's header does
// not mark it. A Windows module's exports are those of its .def file
// (host/windows/mexw64_exports.def).
#if defined(_WIN32)
#define KORVATH_MEX_EXPORT
#else
#define KORVATH_MEX_EXPORT __attribute__((visibility("default")))
#endif
extern "C" KORVATH_MEX_EXPORT void mexFunction(
    int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
