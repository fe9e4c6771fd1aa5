// The API version stamp that MATLAB's own mex compiles into every MEX file
// and exports beside mexFunction: MATLAB calls it on loading to learn which
// of its APIs the module's calls follow. Korvath.mexw64 and Selbrin.mexw64
// call the separate-complex API with 64-bit sizes (host/windows/matlab_mex.h),
// whose version is 7.3 (0x07300000); the release is the first that reads
// the stamp.
extern "C" void mexfilerequiredapiversion(unsigned int* builtByRelease,
                                          unsigned int* targetApiVersion) {
  *builtByRelease = 0x2017b;
  *targetApiVersion = 0x07300000;
}
