#include "host/call_boundary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/mex_api.h"

void CallOutcome::Fail(const char* text) {
  failed = true;
  std::snprintf(message, sizeof message, "%s", text);
}

CallFailure::CallFailure(const char* text) {
  std::snprintf(text_, sizeof text_, "%s", text);
}

void RaiseHostError(const CallOutcome& outcome) {
  if (outcome.failed) mexErrMsgTxt(outcome.message);
}

void RefuseInput(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  mexPrintf("%s", line);
  throw InputRefused();
}
