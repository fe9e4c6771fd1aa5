// ProgressLines: the miner's progress as whole lines to a Python callable
// (the package hands it a logging call or a write to sys.stdout), each line
// with its line break. The core writes without the GIL; each line takes it
// for its call. A call that raises keeps its exception in the run's
// PendingError (which then stops the run) and the lines after it are
// dropped.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "core/text_sink.h"
#include "pending_error.h"

namespace korvath_python {

class ProgressLines final : public TextSink {
 public:
  ProgressLines(py::object write, PendingError& pending)
      : write_(std::move(write)), pending_(pending) {}

  // REQUIRES: the GIL is not held.
  void Write(std::string_view text) override;
  // Hands on a last line without its line break. REQUIRES: the GIL is held.
  void Finish();

 private:
  void Emit(const std::string& line);  // REQUIRES: the GIL is held

  py::object write_;
  PendingError& pending_;
  std::string partial_;  // the text after the last line break
};

}  // namespace korvath_python
