#include "itemsets/gateway/score_result.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "host/mex_api.h"

namespace {

// At least one element, so that an empty table never asks the host for zero
// bytes (a null answer to that is no exhaustion).
void* TakeZeroed(size_t count, size_t size) {
  const size_t bytes = (count == 0 ? 1 : count) * size;
  void* block = mxMalloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  std::memset(block, 0, bytes);
  return block;
}

}  // namespace

void ScoreResult::AllocateArrays(int32_t count) {
  FreeArrays();
  const size_t n = count < 0 ? 0 : static_cast<size_t>(count);
  scores = static_cast<double*>(TakeZeroed(n, sizeof(double)));
  flags = static_cast<int32_t*>(TakeZeroed(n, sizeof(int32_t)));
}

void ScoreResult::FreeArrays() {
  if (flags != nullptr) mxFree(flags);
  flags = nullptr;
  if (scores != nullptr) mxFree(scores);
  scores = nullptr;
}
