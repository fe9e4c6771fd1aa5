/*
 * Computes one entropy term; a zero count returns before log(0) could yield NaN.
 */
#include "entropy/entropy_term.h"

#include <cmath>

double EntropyTerm(int32_t count, uint32_t total) {
  if (count == 0) return 0.0;
  const double p = static_cast<double>(count) / static_cast<double>(total);
  return 0.0 - ((std::log(p) / std::log(2.0)) * p);
}
