/*
 * Carries a failure from the call body to the host in fixed buffers. RefuseInput throws the
 * formatted reason, Fail copies a text into the outcome, and RaiseHostError hands it to the host's
 * error call. Text that is too long is cut but stays terminated.
 */
#include "host/call_boundary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/mex_api.h"

void CallOutcome::Fail(const char* text) {
  failed = true;
  std::snprintf(message, sizeof message, "%s", text);
}

void CallOutcome::Fail(const char* module, const char* kind, const char* text) {
  Fail(text);
  std::snprintf(identifier, sizeof identifier, "%s:%s", module, kind);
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
  // For a module named Korvath, "Korvath: out of memory" is shortened to "out of memory". The
  // colon and space must match too, so a text that merely starts with the same letters is kept
  // whole.
  if (length != 0 && std::strncmp(text, name, length) == 0 && std::strncmp(text + length, ": ", 2) == 0) {
    text += length + 2;
  }
  if (outcome.identifier[0] != '\0') {
    mexErrMsgIdAndTxt(outcome.identifier, "%s", text);
  } else {
    mexErrMsgTxt(text);
  }
}

void RefuseInput(const char* format, ...) {
  InputRefused refused;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(refused.reason_, sizeof refused.reason_, format, arguments);
  va_end(arguments);
  const size_t length = std::strlen(refused.reason_);
  // The length test keeps an empty reason from being indexed at -1.
  if (length > 0 && refused.reason_[length - 1] == '\n') refused.reason_[length - 1] = '\0';
  throw refused;
}
