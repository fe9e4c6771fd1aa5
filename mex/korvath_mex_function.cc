// The Korvath module's entry point.
#include "host/mex_api.h"
#include "mex/korvath_gateway.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  KorvathGateway(nlhs, plhs, nrhs, prhs);
}
