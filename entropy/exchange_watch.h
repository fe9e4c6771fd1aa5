// Test-only: watching the exchanges of the entropy searches. Greedy and
// LocalSearch are these calls with an empty watch; the product never
// includes this header.
#pragma once

#include <cstdint>

class CategoricalDataSet;

// Called after every exchange that a search carries out, with the entropy
// then in force and its total; the counted set is then exactly the records
// whose flag is 0. A search pays no more than a null test for it.
using ExchangeObserver = void (*)(void* context, const CategoricalDataSet& dataSet, double entropy,
                                  uint32_t total);

struct ExchangeWatch {
  ExchangeObserver observe = nullptr;
  void* context = nullptr;

  void Exchanged(const CategoricalDataSet& dataSet, double entropy, uint32_t total) const {
    if (observe != nullptr) observe(context, dataSet, entropy, total);
  }
};

bool GreedyWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch);
bool LocalSearchWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch);
