// Algorithm 2 of the Selbrin module: greedy entropy outlier search. k scans,
// each flagging one more record: among the records not yet flagged, the one
// whose removal leaves the others with the lowest data-set entropy. A scan
// is one pass in index order that keeps a candidate (the first unflagged
// record, taken out of the counts at once) and moves it to a later record
// only when the exchange lowers the entropy strictly; each exchange is
// evaluated from the current entropy in O(M) steps, in a fixed order of
// additions and subtractions.
//
// Where this differs from the plain method: whether two records share a
// value is decided on their value codes (what the tables count), not on the
// stored doubles; and two records whose codes agree in every attribute are
// never exchanged (the exchange cannot change the entropy; rounding may
// still show a gain of an ulp).
#pragma once

#include <cstdint>

#include "entropy/categorical_data_set.h"

// Returns false, having allocated, counted and opened nothing, when k > N.
// Otherwise fills dataSet.flags (exactly k ones), dataSet.picks (the k
// flagged records in the order of their scans) and, when
// dataSet.logEnabled, narrates every scan in the "greedy " run log (created
// even for k = 0, then left empty).
bool Greedy(CategoricalDataSet& dataSet, uint32_t k);
