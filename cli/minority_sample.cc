#include "cli/minority_sample.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Uniform in [0, n) by rejection: the standard's distributions are not the
// same on every library, mt19937_64's raw output is.
uint64_t UniformBelow(std::mt19937_64& generator, uint64_t n) {
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t draw = generator();
  while (draw >= limit) draw = generator();
  return draw % n;
}

}  // namespace

size_t SampledClassSize(size_t others, double share) {
  const double count = std::round(share * double(others) / (1.0 - share));
  return count < 1 ? 1 : static_cast<size_t>(count);
}

std::vector<size_t> SampleRecords(const std::vector<bool>& inClass, size_t count, uint64_t seed) {
  std::vector<size_t> kept;
  std::vector<size_t> members;
  for (size_t r = 0; r < inClass.size(); ++r) (inClass[r] ? members : kept).push_back(r);
  // The first `count` places of a Fisher-Yates shuffle.
  std::mt19937_64 generator(seed);
  const size_t take = std::min(count, members.size());
  for (size_t i = 0; i < take; ++i) {
    const size_t j = i + static_cast<size_t>(UniformBelow(generator, members.size() - i));
    std::swap(members[i], members[j]);
  }
  kept.insert(kept.end(), members.begin(), members.begin() + static_cast<std::ptrdiff_t>(take));
  std::sort(kept.begin(), kept.end());
  return kept;
}
