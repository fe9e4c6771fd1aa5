// The edge between a module's call body and its host. The body runs inside
// RunGuarded, which turns every way it can fail into a CallOutcome; the
// entry point then raises the host error as its very last statement, after
// every per-call object has been destroyed (the host's error call may never
// return, and on some hosts it frees call memory behind the module's back).
#pragma once

#include <new>
#include <stdexcept>

#include "host/input_refused.h"

struct CallOutcome {
  bool failed = false;
  // The host error's identifier (empty: none) and text; fixed buffers, so
  // that no heap object is alive when the error is raised.
  char identifier[64] = {};
  char message[512] = {};

  void Fail(const char* text);
  void Fail(const char* module, const char* kind, const char* text);
};

// A failure whose text becomes the host error (e.g. the miner's memory
// budget). Holds its text in place: no heap object travels with it.
class CallFailure : public std::exception {
 public:
  explicit CallFailure(const char* text);
  const char* what() const noexcept override { return text_; }

 private:
  char text_[512];  // room for the miner's two-line budget refusal
};

// Runs body(); returns what happened. Never lets an exception out: a host
// that meets one aborts (Octave does for everything but std::bad_alloc). A
// refused input becomes the error "<module>:badInput" with its reason.
template <class Body>
CallOutcome RunGuarded(const char* module, Body&& body) noexcept {
  CallOutcome outcome;
  try {
    body();
  } catch (const InputRefused& refused) {
    outcome.Fail(module, "badInput", refused.Reason());
  } catch (const std::bad_alloc&) {
    outcome.Fail("out of memory");
  } catch (const std::exception& error) {
    outcome.Fail(error.what());
  } catch (...) {
    outcome.Fail("unexpected failure inside the module");
  }
  return outcome;
}

// Raises the host error for a failed outcome; does nothing otherwise.
void RaiseHostError(const CallOutcome& outcome);
