// A core's refusal as the Python exception the package documents, with the
// core's message on one line:
//   kInput         ValueError
//   kOutlierCount  ValueError, the message after `kSource`, the argument k
//                  came from (e.g. "n_outliers=435")
//   kMemoryBudget  MemoryError (the miner's budget, not the machine's
//                  memory, ran out: the message says which support to raise)
//   kInterrupted   the exception the run's signal handler raised (Ctrl-C:
//                  KeyboardInterrupt), else KeyboardInterrupt
#pragma once

#include <string>

#include "core/detector.h"
#include "pending_error.h"

namespace korvath_python {

// REQUIRES: refusal.kind is not kNone; the GIL is held.
[[noreturn]] void RaiseRefusal(const Refusal& refusal, const std::string& kSource,
                               PendingError& pending);

}  // namespace korvath_python
