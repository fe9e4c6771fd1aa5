// The Selbrin methods in their plain form, kept as the reference that the
// optimised ones are held to: every count through a ValueCountTable lookup,
// every entropy term through EntropyTerm, the full sums through
// CategoricalDataSet::Entropy, and AVF's selection as k literal passes.
// Compiled into the tests only.
#pragma once

#include <cstdint>

#include "entropy/categorical_data_set.h"

namespace reference {

// Same contracts as ::Avf, ::Greedy and ::LocalSearch.
bool Avf(CategoricalDataSet& dataSet, uint32_t k);
bool Greedy(CategoricalDataSet& dataSet, uint32_t k);
bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k);

// k passes over the records in index order, each flagging its first
// unflagged record and moving the flag to every later one whose score is
// strictly smaller. REQUIRES: k <= n; flags[0..n) all 0.
void FlagLowestScoresByPasses(const double* scores, uint32_t n, uint32_t k, int32_t* flags);

}  // namespace reference
