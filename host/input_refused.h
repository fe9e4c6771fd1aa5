// The module's own signal for a call refused on its inputs. It carries the
// reason, which names the input and says what was expected; the call
// boundary raises it as the host error (with the module's "badInput"
// identifier) once every per-call object is gone. Nothing is printed.
#pragma once

// Throws InputRefused with the reason (a printf format and its arguments;
// a final line break is dropped).
[[noreturn]] void RefuseInput(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

class InputRefused {
 public:
  const char* Reason() const { return reason_; }

 private:
  friend void RefuseInput(const char* format, ...);
  char reason_[512] = {};
};
