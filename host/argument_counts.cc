/*
 * Turns a call with too few inputs into a refusal that names the missing ones. CheckInputCount
 * returns at once when enough are given; otherwise it collects the missing positions and meanings
 * in a stack buffer and ends in RefuseInput, which throws.
 */
#include "host/argument_counts.h"

#include <cstdio>
#include <cstring>

#include "host/input_refused.h"

namespace {

// Appends to a fixed buffer, dropping what does not fit.
class Text {
 public:
  template <class... Arguments>
  void Add(const char* format, Arguments... arguments) {
    // snprintf always terminates, so the length stays below 400 and the room left is at least 1.
    const size_t used = std::strlen(text_);
    std::snprintf(text_ + used, sizeof text_ - used, format, arguments...);
  }
  const char* Get() const { return text_; }

 private:
  char text_[400] = {};
};

}  // namespace

void CheckInputCount(const CallSignature& signature, int nrhs) {
  if (nrhs >= signature.inputCount) return;
  const int given = nrhs < 0 ? 0 : nrhs;
  Text missing;
  const int first = given + 1;
  const int last = signature.inputCount;
  missing.Add("%s", first == last ? "input " : "inputs ");
  // Positions count from 1, the array from 0. With 2 of 4 given, this yields "inputs 3 (...) and 4
  // (...)".
  for (int position = first; position <= last; ++position) {
    const char* separator = position == first ? "" : position == last ? " and " : ", ";
    missing.Add("%s%d (%s)", separator, position, signature.inputs[position - 1]);
  }
  missing.Add("%s", first == last ? " is missing" : " are missing");
  char count[16];
  std::snprintf(count, sizeof count, "%d", given);
  RefuseInput("there must be at least %d inputs, as in %s; got %s: %s", signature.inputCount,
              signature.usage, given == 0 ? "none" : count, missing.Get());
}
