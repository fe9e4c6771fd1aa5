#include "bench/selection_baselines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bench {
namespace {

bool MoreExtreme(double score, double candidate, Extreme extreme) {
  return extreme == Extreme::kLowest ? candidate > score : score > candidate;
}

}  // namespace

void SelectByPasses(const double* scores, int32_t* flags, uint32_t n, uint32_t k, Extreme extreme) {
  for (uint32_t pass = 0; pass < k; ++pass) {
    bool haveCandidate = false;
    uint32_t candidate = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (flags[i] == 1) continue;
      if (!haveCandidate) {
        haveCandidate = true;
        candidate = i;
        flags[i] = 1;
      } else if (MoreExtreme(scores[i], scores[candidate], extreme)) {
        flags[candidate] = 0;
        flags[i] = 1;
        candidate = i;
      }
    }
  }
}

namespace {

struct Ranked {
  double score;
  uint32_t index;
};

// The non-NaN records, ordered most extreme first and, among equal scores
// (-0 == +0), lower index first. With `onlyFirst` below their count, only
// that many leading records are put in order (the passes never consume
// more than k of them).
std::vector<Ranked> RankedRecords(const double* scores, uint32_t n, Extreme extreme,
                                  size_t onlyFirst) {
  std::vector<Ranked> ranked;
  ranked.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    if (!std::isnan(scores[i])) ranked.push_back({scores[i], i});
  }
  auto before = [extreme](const Ranked& a, const Ranked& b) {
    if (a.score == b.score) return a.index < b.index;
    return extreme == Extreme::kLowest ? a.score < b.score : a.score > b.score;
  };
  if (onlyFirst < ranked.size()) {
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(onlyFirst),
                     ranked.end(), before);
    ranked.resize(onlyFirst);
  }
  std::sort(ranked.begin(), ranked.end(), before);
  return ranked;
}

void TakeInOrder(const double* scores, int32_t* flags, uint32_t k,
                 const std::vector<Ranked>& ranked) {
  size_t next = 0;         // the next record of the order
  uint32_t firstOpen = 0;  // no record below it is unflagged
  for (uint32_t pass = 0; pass < k; ++pass) {
    while (flags[firstOpen] == 1) ++firstOpen;
    if (std::isnan(scores[firstOpen])) {
      flags[firstOpen] = 1;
    } else {
      // Ordered records are only ever taken here, in order, so the head of
      // the order is unflagged.
      flags[ranked[next++].index] = 1;
    }
  }
}

}  // namespace

void SelectBySorting(const double* scores, int32_t* flags, uint32_t n, uint32_t k,
                     Extreme extreme) {
  if (k == 0) return;
  TakeInOrder(scores, flags, k, RankedRecords(scores, n, extreme, n));
}

void SelectByPartialSort(const double* scores, int32_t* flags, uint32_t n, uint32_t k,
                         Extreme extreme) {
  if (k == 0) return;
  TakeInOrder(scores, flags, k, RankedRecords(scores, n, extreme, k));
}

std::vector<double> AwkwardScores(uint32_t n, uint64_t seed) {
  std::vector<double> scores(n);
  uint64_t state = seed;
  for (double& score : scores) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t draw = static_cast<uint32_t>(state >> 33);
    const uint32_t kind = draw % 100;
    if (kind == 0) {
      score = std::numeric_limits<double>::quiet_NaN();
    } else if (kind == 1) {
      score = 0.0;
    } else if (kind == 2) {
      score = -0.0;
    } else {
      score = static_cast<double>((draw / 100) % 4096) / 4096.0 - 0.25;
    }
  }
  return scores;
}

}  // namespace bench
