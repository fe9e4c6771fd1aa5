// The first Python exception raised while a core ran without the GIL (by a
// progress line's handler, a signal handler, the check hook of the tests):
// kept until the core has returned, then raised in the caller. The sinks
// and the interruption of one run share one PendingError; once it holds an
// exception the interruption asks the core to stop.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

namespace korvath_python {

namespace py = pybind11;

class PendingError {
 public:
  // Keeps the exception now set in the interpreter unless one is kept
  // already. REQUIRES: the GIL is held.
  void Keep(py::error_already_set&& error) {
    if (!error_) error_.emplace(std::move(error));
  }
  bool Held() const { return error_.has_value(); }
  // Raises the kept exception, if any. REQUIRES: the GIL is held.
  void RaiseIfHeld() {
    if (!error_) return;
    py::error_already_set error = std::move(*error_);
    error_.reset();
    throw error;
  }

 private:
  std::optional<py::error_already_set> error_;
};

}  // namespace korvath_python
