// A caller's way to stop a long run between its phases: between the levels
// of the miner, the scans of greedy and the passes of local search (a
// binding's Ctrl-C). The core asks; it never waits or polls a clock.
#pragma once

#include <exception>

class Interruption {
 public:
  // True once the caller wants the run to stop.
  virtual bool Requested() = 0;

 protected:
  ~Interruption() = default;
};

// How a core routine leaves when the interruption is requested; the
// detectors turn it into RefusalKind::kInterrupted, having released
// everything on the way out.
class RunInterrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "the run was interrupted"; }
};

// Throws RunInterrupted when `interruption` (null: none) is requested.
inline void CheckInterruption(Interruption* interruption) {
  if (interruption != nullptr && interruption->Requested()) throw RunInterrupted();
}
