#include "itemsets/scoring/outlier_selection.h"

namespace itemset_scoring {
namespace {

template <class Beats>
void FlagByPasses(const double* scores, int32_t* flags, int32_t n, int32_t k, Beats beats) {
  for (int32_t pass = 0; pass < k; ++pass) {
    int32_t candidate = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (flags[i] == 1) continue;
      if (candidate < 0) {
        candidate = i;
        flags[i] = 1;
      } else if (beats(scores[i], scores[candidate])) {
        flags[candidate] = 0;
        flags[i] = 1;
        candidate = i;
      }
    }
  }
}

}  // namespace

void FlagLowestScores(const double* scores, int32_t* flags, int32_t n, int32_t k) {
  FlagByPasses(scores, flags, n, k,
               [](double record, double candidate) { return candidate > record; });
}

void FlagHighestScores(const double* scores, int32_t* flags, int32_t n, int32_t k) {
  FlagByPasses(scores, flags, n, k,
               [](double record, double candidate) { return record > candidate; });
}

}  // namespace itemset_scoring
