/*
 * Answers whether a run should stop, keeping the exception that caused it.
 */
#include "signal_interruption.h"

namespace korvath_python {

bool SignalInterruption::Requested() {
  py::gil_scoped_acquire gil;
  if (pending_.Held()) return true;
  try {
    if (!check_.is_none()) check_();
    // A nonzero result leaves the Python error set, which error_already_set then picks up.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  } catch (py::error_already_set& error) {
    pending_.Keep(std::move(error));
  }
  return pending_.Held();
}

}  // namespace korvath_python
