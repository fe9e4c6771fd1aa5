// The Selbrin module's only export.
#include "mex/selbrin_gateway.h"
#include "host/mex_api.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  SelbrinGateway(nlhs, plhs, nrhs, prhs);
}
