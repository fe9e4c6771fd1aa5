// The detectors of the Korvath module under the one contract of
// core/detector.h: each mines the frequent itemsets of the table (every
// positive entry, truncated, is an item, whatever its column) at
// options.minimumSupport, scores every record and flags k of them.
//
//   DetectFpof  FPOF (fpof_scoring.h); the lower score is more outlying.
//   DetectOtey  Otey's score (otey_scoring.h); the higher is more outlying.
//
// Refusals, in the order they are tested:
//   kInput         a minimum support outside [0, 1] (a fraction, not a
//                  percentage); an entry of 2^31 or more ("the input matrix
//                  holds ... at row 2, column 1; ...");
//                  Otey only: more than kOteyMaximumAttributes columns;
//                  each with the subject of Refusal (core/detector.h) it
//                  is about;
//   kOutlierCount  k not smaller than N;
//   kMemoryBudget  the miner would pass options.miningBudget (the message
//                  names the support and the level).
// With options.log the "fimFPOF " or "fimOtey " run log is written.
#pragma once

#include <cstdint>

#include "core/detector.h"
#include "itemsets/scoring/learned_itemsets.h"

DetectionResult DetectFpof(const TableView& table, const DetectorOptions& options);
DetectionResult DetectOtey(const TableView& table, const DetectorOptions& options);

// The same runs, which also leave in `learned` (not null) the frequent
// itemsets they scored with, unless refused: what scoring other records
// takes (learned_itemset_scoring.h).
DetectionResult DetectFpof(const TableView& table, const DetectorOptions& options,
                           LearnedItemsets* learned);
DetectionResult DetectOtey(const TableView& table, const DetectorOptions& options,
                           LearnedItemsets* learned);

// The detectors' first test: a minimum support outside [0, 1] (NaN
// included) is refused as kInput about RefusalSubject::kMinimumSupport.
Refusal CheckMinimumSupport(double support);

// The largest k the Korvath detectors accept for `records` records.
inline int64_t KorvathLargestK(int64_t records) { return records - 1; }
