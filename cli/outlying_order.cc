/*
 * Ranks record indices by the most detailed evidence a detection holds: usable scores first, else
 * the picks, else the flags alone.
 */
#include "cli/outlying_order.h"

#include "core/flag_most_extreme.h"

namespace {

// `leading` first, then every other record in order.
std::vector<size_t> LeadingThenRest(const std::vector<size_t>& leading, size_t n) {
  // Every index in `leading` must be below n, as it is used on `taken` unchecked. With {3, 1} and
  // n = 4 the result is {3, 1, 0, 2}.
  std::vector<size_t> order = leading;
  std::vector<bool> taken(n, false);
  for (size_t i : leading) taken[i] = true;
  for (size_t i = 0; i < n; ++i) {
    if (!taken[i]) order.push_back(i);
  }
  return order;
}

}  // namespace

std::vector<size_t> OutlyingOrder(const DetectionResult& result) {
  const size_t n = result.flags.size();
  if (result.direction != ScoreDirection::kNone && result.scores.size() == n) {
    return PassOrder(result.scores, result.direction);
  }
  if (!result.picks.empty()) {
    return LeadingThenRest(std::vector<size_t>(result.picks.begin(), result.picks.end()), n);
  }
  std::vector<size_t> flagged;
  for (size_t i = 0; i < n; ++i) {
    if (result.flags[i] == 1) flagged.push_back(i);
  }
  return LeadingThenRest(flagged, n);
}
