// Algorithm 1 of the Selbrin module: local-search entropy outlier search.
// The first k records start as the outliers; passes over the records in
// index order then try, for each non-outlier d, every outlier o in index
// order and carry out the exchange (d out of the counted set, o back in)
// with the lowest resulting entropy, provided it lies strictly below the
// current one (ties go to the lower o). Passes repeat until one makes no
// exchange. Every exchange is evaluated from the current entropy in O(M)
// steps, in a fixed order of additions and subtractions. Writes no log.
//
// Where this differs from the plain method: whether two records share a
// value is decided on their value codes (what the tables count), not on the
// stored doubles; two records whose codes agree in every attribute are never
// exchanged; and the search also ends when a pass that made exchanges ends
// with the outlier set that an earlier pass ended with. An exchange of true
// gain zero can show a gain of a few ulps, and without that test two records
// could trade places in every pass forever.
#pragma once

#include <cstdint>

#include "entropy/categorical_data_set.h"

// Returns false, having allocated and counted nothing, when k > N.
// Otherwise fills dataSet.flags (exactly k ones).
bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k);
