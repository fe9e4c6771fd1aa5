// The four arguments of one mexFunction call as one record, handed by
// reference to whatever reads the inputs.
#pragma once

#include "host/mex_api.h"

struct GatewayArgs {
  int nlhs;
  mxArray** plhs;
  int nrhs;
  const mxArray** prhs;
};
