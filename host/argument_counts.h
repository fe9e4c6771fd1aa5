// The number of inputs of a call, checked before anything is read. The
// refusal (InputRefused) says how many were expected and given, and names
// the missing inputs by position and meaning.
#pragma once

// The inputs a call takes, in order.
struct CallSignature {
  const char* usage;          // "Korvath(data, minimumSupport, k, algorithm, logSwitch)"
  const char* const* inputs;  // their meanings, input 1 first ("the data matrix", ...)
  int inputCount;
};

// Refuses a call with fewer inputs than the signature's (more are ignored,
// as they always were).
void CheckInputCount(const CallSignature& signature, int nrhs);
