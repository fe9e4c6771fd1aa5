#include "cli/outlying_order.h"

#include <algorithm>
#include <cmath>

namespace {

// The passes of FlagMostExtreme with k = n: each takes its first unflagged
// record when that one's score is NaN, else the next of the non-NaN
// records ordered by (score in the direction, record).
std::vector<size_t> PassOrder(const std::vector<double>& scores, bool higher) {
  const size_t n = scores.size();
  std::vector<size_t> ranked;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isnan(scores[i])) ranked.push_back(i);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
    return higher ? scores[a] > scores[b] : scores[a] < scores[b];
  });
  std::vector<bool> taken(n, false);
  std::vector<size_t> order;
  order.reserve(n);
  size_t first = 0;  // the first record not taken
  size_t next = 0;   // the next of `ranked` not taken
  while (order.size() < n) {
    while (taken[first]) ++first;
    size_t pick = first;
    if (!std::isnan(scores[first])) {
      while (taken[ranked[next]]) ++next;
      pick = ranked[next];
    }
    taken[pick] = true;
    order.push_back(pick);
  }
  return order;
}

// `leading` first, then every other record in order.
std::vector<size_t> LeadingThenRest(const std::vector<size_t>& leading, size_t n) {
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
    return PassOrder(result.scores, result.direction == ScoreDirection::kHigherIsOutlying);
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
