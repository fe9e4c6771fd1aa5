/*
 * Maps the kind of a refusal to a Python exception type and throws it with the message flattened
 * to one line.
 */
#include "refusal_errors.h"

#include <Python.h>

namespace korvath_python {

namespace {

// The end is trimmed first so that a final break does not become a trailing space: "a\nb \n" gives
// "a b".
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

[[noreturn]] void Raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

}  // namespace

void RaiseRefusal(const Refusal& refusal, const std::string& kSource, PendingError& pending) {
  const std::string message = OneLine(refusal.message);
  switch (refusal.kind) {
    case RefusalKind::kOutlierCount:
      Raise(PyExc_ValueError, kSource.empty() ? message : kSource + ": " + message);
    case RefusalKind::kMemoryBudget:
      Raise(PyExc_MemoryError, message);
    case RefusalKind::kInterrupted:
      // Does not return when an exception is kept; otherwise the plain KeyboardInterrupt follows.
      pending.RaiseIfHeld();
      Raise(PyExc_KeyboardInterrupt, message);
    case RefusalKind::kInput:
    case RefusalKind::kNone:
      break;
  }
  Raise(PyExc_ValueError, message);
}

}  // namespace korvath_python
