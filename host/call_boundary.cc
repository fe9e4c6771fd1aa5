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
  if (!outcome.failed) return;
  // The host's own errors that passed through the module (Octave's
  // out-of-memory error) already begin with the module's name, which the
  // host puts in front once more.
  const char* text = outcome.message;
  const char* name = mexFunctionName();
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length != 0 && std::strncmp(text, name, length) == 0 && std::strncmp(text + length, ": ", 2) == 0) {
    text += length + 2;
  }
  mexErrMsgTxt(text);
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
