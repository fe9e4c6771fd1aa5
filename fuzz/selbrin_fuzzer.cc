// libFuzzer target: one Selbrin call per input.
#include "fuzz/fuzz_call.h"
#include "host/mex_api.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzcall::Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  standalone::Array matrix = fuzzcall::PickMatrix(in, 16, 6);
  standalone::Array k = fuzzcall::PickScalar(in, 1);
  standalone::Array algorithm = fuzzcall::PickScalar(in, in.ConsumeIntegralInRange<int>(0, 4));
  standalone::Array log = fuzzcall::PickScalar(in, in.ConsumeIntegralInRange<int>(0, 1));
  std::vector<const mxArray*> inputs = {matrix.get(), k.get(), algorithm.get(), log.get()};
  // A host never passes a missing input; extra ones are real arrays.
  inputs.resize(in.ConsumeIntegralInRange<size_t>(0, 5), matrix.get());
  const int nlhs = in.ConsumeIntegralInRange<int>(0, 4);
  fuzzcall::Check(fuzzcall::Scratch().Call(mexFunction, nlhs, inputs));
  return 0;
}
