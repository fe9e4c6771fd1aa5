/*
 * Collects text until a line break arrives, then passes on whole lines: after "ab\ncd" the
 * callable gets "ab\n" and "cd" waits.
 */
#include "progress_lines.h"

namespace korvath_python {

void ProgressLines::Write(std::string_view text) {
  partial_.append(text);
  const size_t end = partial_.rfind('\n');
  if (end == std::string::npos) return;
  // Taken only once a line is complete, so fragments cost no lock.
  py::gil_scoped_acquire gil;
  size_t begin = 0;
  while (begin <= end) {
    // Always finds a break, since begin is not past the last one.
    const size_t next = partial_.find('\n', begin);
    Emit(partial_.substr(begin, next + 1 - begin));
    begin = next + 1;
  }
  partial_.erase(0, end + 1);
}

void ProgressLines::Finish() {
  if (!partial_.empty()) Emit(partial_);
  partial_.clear();
}

void ProgressLines::Emit(const std::string& line) {
  if (pending_.Held()) return;
  try {
    write_(py::str(line.data(), line.size()));
  } catch (py::error_already_set& error) {
    pending_.Keep(std::move(error));
  }
}

}  // namespace korvath_python
