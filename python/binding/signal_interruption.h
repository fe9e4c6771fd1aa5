// SignalInterruption: the core's Interruption (core/interruption.h) for a
// run started from Python. Each question takes the GIL and runs the
// interpreter's pending signal handlers (PyErr_CheckSignals), so that
// Ctrl-C raises KeyboardInterrupt between the core's phases; a handler that
// raises stops the run and its exception is raised once the core has
// returned. A `check` callable (the tests' hook, None in use) is called
// first at every question.
#pragma once

#include <pybind11/pybind11.h>

#include "core/interruption.h"
#include "pending_error.h"

namespace korvath_python {

class SignalInterruption final : public Interruption {
 public:
  SignalInterruption(py::object check, PendingError& pending)
      : check_(std::move(check)), pending_(pending) {}

  // REQUIRES: the GIL is not held.
  bool Requested() override;

 private:
  py::object check_;
  PendingError& pending_;
};

}  // namespace korvath_python
