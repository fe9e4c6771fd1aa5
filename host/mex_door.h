// What both MEX gateways share once the core has run: the console sinks the
// core writes to, the host's answer to a core refusal, and the outputs.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/detector.h"
#include "core/text_sink.h"
#include "host/gateway_args.h"

// Notices of the core (a run log that could not be written) through
// mexPrintf, where the host shows its console text.
class HostConsoleSink final : public TextSink {
 public:
  void Write(std::string_view text) override;
};

// How a call names the inputs a core refusal can be about, by position and
// meaning ("input 3 (k)"); null where the call has no such input.
struct CallInputNames {
  const char* table = nullptr;
  const char* minimumSupport = nullptr;
  const char* k = nullptr;
};

struct RefusalText {
  char text[640];
};

// The refusal's message with the call's name of its subject in place of the
// subject's phrase (core/detector.h), where it first stands as a word; the
// message as it is when the refusal has no subject or the call no name.
RefusalText InCallTerms(const Refusal& refusal, const CallInputNames& names);

// The host's answer to an input refusal or an exhausted budget: kInput
// refuses the call (InputRefused, in the call's terms); kMemoryBudget makes
// the message the host error. Returns for the other kinds, which the
// gateway answers itself.
void AnswerRefusal(const Refusal& refusal, const CallInputNames& names);

// Creates the outputs and stores the first min(offered, max(nlhs, 1)) of
// them: 0 the N x 1 flags, 1 the 1 x 1 elapsed milliseconds, 2 the N x 1
// scores. Flags and scores the result does not hold (nothing ran, k was
// refused) are zeros. The host gives room for max(nlhs, 1) outputs; storing
// more corrupts it.
void StoreOutputs(const GatewayArgs& args, int offered, size_t records,
                  const DetectionResult& result);
