/*
 * Inverts the pass order: the record at position p gets rank p + 1, so order {3, 1, 0, 2} gives
 * {3, 2, 4, 1}.
 */
#include "explain/outlying_rank.h"

#include "core/flag_most_extreme.h"

std::vector<uint32_t> OutlyingRanks(const std::vector<double>& scores, ScoreDirection direction) {
  const std::vector<size_t> order = PassOrder(scores, direction);
  std::vector<uint32_t> ranks(order.size());
  for (size_t p = 0; p < order.size(); ++p) ranks[order[p]] = static_cast<uint32_t>(p + 1);
  return ranks;
}
