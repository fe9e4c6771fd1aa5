// The Selbrin methods in their plain form, kept as the reference that the
// optimised ones are held to: every count through a ValueCountTable lookup,
// every entropy term through EntropyTerm, the full sums through
// CategoricalDataSet::Entropy, and AVF's selection as k literal passes.
// For the tests and benchmarks only.
#pragma once

#include <cstdint>

#include "core/detector.h"
#include "entropy/categorical_data_set.h"
#include "entropy/exchange_watch.h"

namespace reference {

// Same contracts as ::Avf, ::Greedy and ::LocalSearch, and as their watched
// forms (exchange_watch.h).
bool Avf(CategoricalDataSet& dataSet, uint32_t k);
bool Greedy(CategoricalDataSet& dataSet, uint32_t k);
bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k);
bool GreedyWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch);
bool LocalSearchWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch);

// The Selbrin detectors (selbrin_detectors.h) over these methods.
DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options);
DetectionResult DetectGreedy(const TableView& table, const DetectorOptions& options);
DetectionResult DetectLocalSearch(const TableView& table, const DetectorOptions& options);

}  // namespace reference
