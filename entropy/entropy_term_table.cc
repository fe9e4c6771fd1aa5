/*
 * Stamps each computed term with the current generation, so that a new total outdates them all
 * without clearing the arrays.
 */
#include "entropy/entropy_term_table.h"

#include <algorithm>

#include "entropy/entropy_term.h"

EntropyTermTable::EntropyTermTable(uint32_t maxTotal)
    : capacity_(static_cast<size_t>(maxTotal) + 3),
      values_(new double[capacity_]),
      stamps_(new uint32_t[capacity_]) {
  // SetTotal must precede the first Fill: until then generation 0 matches these stamps.
  std::fill(stamps_.get(), stamps_.get() + capacity_, 0u);
}

void EntropyTermTable::SetTotal(uint32_t total) {
  total_ = total;
  if (++generation_ == 0) {
    // After 2^32 totals a stamp could look current again.
    std::fill(stamps_.get(), stamps_.get() + capacity_, 0u);
    generation_ = 1;
  }
}

void EntropyTermTable::Compute(size_t at) {
  values_[at] = at == 0 ? 0.0 : EntropyTerm(static_cast<int32_t>(at - 1), total_);
  stamps_[at] = generation_;
}
